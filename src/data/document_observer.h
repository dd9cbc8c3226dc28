#pragma once
// How the clan document tells its views that something changed.

namespace tarvik {

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    // sender: the observer that caused the change (or nullptr); hint: a view
    // mode or category id; hintObject: extra information (may be nullptr).
    virtual void OnUpdate(DocumentObserver* sender, long hint, void* hintObject) = 0;
};

} // namespace tarvik
