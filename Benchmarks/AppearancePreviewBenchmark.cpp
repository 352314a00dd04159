// The appearance editors' previews: one 192-pixel icon preview with an outlined label and the
// hue filter, as every keystroke in the icon editor draws (goal: under 10 ms), and one
// 128-pixel animated Dock-tile frame, drawn up to 30 times a second (goal: under 5 ms).
#include "ParvelCore/Builder/CloneIconComposer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void IconPreview192WithLabelAndHue(benchmark::State &state)
{
    IconStyleConfig style;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.badgeText = u"Work"_s;
    style.colorFilter = IconColorFilter::hueShift;
    style.hueDegrees = 60;
    int keystroke = 0;
    for (auto _ : state) {
        style.badgeText = u"Work "_s + QString::number(++keystroke % 10);
        QImage image = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, u"Slack Work"_s,
                                                              u"https://slack.com"_s, style,
                                                              DockEffectSettings::defaultSettings(), 0, 192);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(IconPreview192WithLabelAndHue)->Unit(benchmark::kMillisecond);

void DockTileFrame128(benchmark::State &state)
{
    IconStyleConfig style = IconStyleConfig::cloneDefault();
    style.badgeText = u"2"_s;
    DockEffectSettings effect;
    effect.animationStyle = DockAnimationStyle::wobble;
    effect.opacityPercent = 85;
    effect.desaturatePercent = 20;
    effect.mask = IconMaskStyle::superellipse;
    double phase = 0;
    for (auto _ : state) {
        phase += 0.1;
        QImage image = CloneIconComposer::composePreviewImage(CloneKind::webApp, std::nullopt, u"Slack Work"_s,
                                                              u"https://slack.com"_s, style, effect, phase, 128);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(DockTileFrame128)->Unit(benchmark::kMillisecond);

} // namespace

// Drawing text needs the application's fonts: a GUI application on the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
