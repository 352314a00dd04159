#pragma once

#include <QString>

// A folder of the test's own, removed with this object by the process that made it. Under the
// folder that $PARVEL_TEST_FIXED_FOLDERS names (scripts/compare-screens sets it, one run at a
// time) its name is fixed by the test, so a picture that shows a path under it is the same on
// every run; elsewhere, and should that name be taken, it is a random one in the temporary
// folder, as QTemporaryDir makes.
class TestFolder {
public:
    // `kind` tells the folders of one test apart ("home", "desktop").
    explicit TestFolder(const QString &kind);
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    // Empty when no folder could be made.
    QString path() const { return m_path; }
    QString filePath(const QString &relative) const { return m_path + QLatin1Char('/') + relative; }

private:
    QString m_path;
    qint64 m_owner;
};
