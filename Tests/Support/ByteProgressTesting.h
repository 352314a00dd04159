#pragma once

#include "Platform/Files/ByteProgress.h"

#include <QList>

#include <gtest/gtest.h>

#include <utility>

// What a copy told its ByteProgress, call by call.
class ToldBytes {
public:
    Platform::ByteProgress callback()
    {
        return [this](quint64 done, quint64 total) { m_told.append({done, total}); };
    }

    bool empty() const { return m_told.isEmpty(); }

    // Told at least once, each time with `total`; the bytes done rise (or, where a rename
    // tells nothing new, stay) and end at the total.
    void expectRisingTo(quint64 total, bool mayRepeat = false) const
    {
        ASSERT_FALSE(m_told.isEmpty());
        for (qsizetype i = 0; i < m_told.size(); ++i) {
            EXPECT_EQ(m_told.at(i).second, total) << "call " << i;
            if (i > 0 && mayRepeat) {
                EXPECT_GE(m_told.at(i).first, m_told.at(i - 1).first) << "call " << i;
            } else if (i > 0) {
                EXPECT_GT(m_told.at(i).first, m_told.at(i - 1).first) << "call " << i;
            }
        }
        EXPECT_EQ(m_told.last().first, total);
    }

private:
    QList<std::pair<quint64, quint64>> m_told;
};
