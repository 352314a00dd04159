#include "StudioTesting.h"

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
