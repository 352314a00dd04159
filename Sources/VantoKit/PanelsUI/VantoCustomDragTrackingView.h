#pragma once

// Marks a widget that tracks drags itself: a press on it, or on anything inside it, never
// starts the drag of a draggable floating panel around it. A widget adopts it by inheriting.
class VantoCustomDragTrackingView {
public:
    virtual ~VantoCustomDragTrackingView() = default;
};
