#pragma once

#include <QJsonObject>
#include <QRectF>

// A rectangle in global screen coordinates, in points, as the task host publishes its frames.
// All four keys are required; decoding clamps nothing.
struct VantoScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // width and height at least 0 (not a number: 0).
    static VantoScreenRect make(double x, double y, double width, double height);
    static VantoScreenRect make(const QRectF &rect) { return make(rect.x(), rect.y(), rect.width(), rect.height()); }
    QRectF rect() const { return {x, y, width, height}; }

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static VantoScreenRect fromJson(const QJsonValue &value, const QString &context = {});

    friend bool operator==(const VantoScreenRect &, const VantoScreenRect &) = default;
};
