#include "StudioTesting.h"

#include <QElapsedTimer>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

class ProgressPublishing : public StudioTest {
protected:
    ProgressPublishing() { makeModel(); }
    CloneProgressPublisher &publisher() { return model->progressPublisher(); }
    bool shows(const QString &label) const { return model->activeProgress() && model->activeProgress()->label == label; }
};

} // namespace

// A worker's reports reach activeProgress as the latest of them, steps and bytes each kept;
// a call that a newer one replaced publishes nothing more and does not end the newer one; a
// report that comes after the model is gone does nothing.
TEST_F(ProgressPublishing, OnlyTheCallOnShowPublishesAndNoneOutlivesTheModel)
{
    QStringList shown;
    QObject::connect(model.get(), &CloneStudioViewModel::activeProgressChanged, model.get(), [&] {
        shown.append(model->activeProgress() ? model->activeProgress()->label : u"none"_s);
    });
    const auto first = publisher().beginProgress();
    std::thread worker([report = first.report] {
        report.onStep(1, 3, u"Copying"_s);
        for (quint64 done = 0; done <= 1000; done += 10)
            report.onBytes(done, 1000);
    });
    worker.join();
    ASSERT_TRUE(eventuallyWithEvents([&] { return model->activeProgress() && model->activeProgress()->bytesDone == 1000; }));
    EXPECT_EQ(*model->activeProgress(), (CloneStudioProgress{1, 3, u"Copying"_s, 1000, 1000}));

    const auto second = publisher().beginProgress();
    second.report.onStep(2, 3, u"Packing"_s);
    first.report.onStep(3, 3, u"Late"_s);
    publisher().endProgress(first.relay);
    ASSERT_TRUE(eventuallyWithEvents([&] { return shows(u"Packing"_s); }));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(shows(u"Packing"_s));
    publisher().endProgress(second.relay);
    EXPECT_EQ(model->activeProgress(), std::nullopt);
    EXPECT_EQ(shown, (QStringList{u"Copying"_s, u"Packing"_s, u"none"_s}));

    const auto third = publisher().beginProgress();
    model.reset();
    third.report.onStep(1, 1, u"After"_s);
    third.report.onBytes(1, 2);
    QCoreApplication::processEvents();
}

// Reports closer together than a tenth of a second are shown as one: the first at once, the
// latest of the rest once the tenth has passed.
TEST_F(ProgressPublishing, ReportsInATenthOfASecondAreShownAsOne)
{
    const auto still = std::make_shared<FakeClock>();
    clock = still;
    makeModel();
    QList<quint64> shown;
    QObject::connect(model.get(), &CloneStudioViewModel::activeProgressChanged, model.get(), [&] {
        if (model->activeProgress())
            shown.append(model->activeProgress()->bytesDone);
    });
    const auto call = publisher().beginProgress();
    call.report.onBytes(1, 10);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !shown.isEmpty(); }));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    call.report.onBytes(2, 10);
    call.report.onBytes(3, 10);
    // The clock has not moved: the next publication waits out the interval on a timer.
    while (sinceSecond.elapsed() < 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (sinceSecond.elapsed() < 90) {
            EXPECT_EQ(shown, QList<quint64>{1});
        }
    }
    ASSERT_TRUE(eventuallyWithEvents([&] { return shown.size() == 2; }));
    EXPECT_GE(sinceSecond.elapsed(), 100);
    EXPECT_EQ(shown, (QList<quint64>{1, 3}));
    publisher().endProgress(call.relay);
}
