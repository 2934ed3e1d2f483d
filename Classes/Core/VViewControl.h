#pragma once
// Opens and closes one screen class on a module's open and close signals, holding at most one
// screen. T needs a static T* Open() (null when no scene runs) and a member Close().
#include <functional>

template <class T>
class VViewControl {
public:
    // Both signals take no arguments (VEvent<void()> or VEvent<std::function<void()>>).
    template <class OpenEvent, class CloseEvent>
    VViewControl(OpenEvent& openEvent, CloseEvent& closeEvent) : mView(nullptr) {
        openEvent.Add([this] { OpenView(); }, this);
        closeEvent.Add([this] { CloseView(); }, this);
        mUnbind = [this, &openEvent, &closeEvent] {
            openEvent.Remove(this);
            closeEvent.Remove(this);
        };
    }
    // A control that goes away must not stay subscribed; the signals are expected to outlive it
    // (module signals live until exit and are created before the control that binds to them).
    ~VViewControl() { mUnbind(); }
    VViewControl(const VViewControl&) = delete;
    VViewControl& operator=(const VViewControl&) = delete;

    void OpenView() {
        if (!mView) mView = T::Open();
    }

    void CloseView() {
        if (!mView) return;
        // Forget the screen first: Close may destroy it, and a close raised again from inside
        // Close must not close it twice.
        T* view = mView;
        mView = nullptr;
        view->Close();
    }

    T* GetView() const { return mView; }

private:
    T* mView;
    std::function<void()> mUnbind;
};
