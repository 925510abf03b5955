// SPDX-License-Identifier: LGPL-2.1-or-later
// The session as an event generator, and the work queue behind it: order, one event per
// request, callbacks on the work-queue thread, and shutdown giving every reference back.
#include "SessionTestSupport.h"

#include <mferror.h>

namespace {

// Queues events on a media session by hand, with no topology set, and checks how they come out
// again. Queue puts an event in; it leaves through GetEvent on the test's own thread, or through
// an EventRecorder called back on another one. TearDown shuts the session down, then waits for the
// recorders' open requests, and ends the platform last, because those answers still need the work
// queue. The work-queue test at the end uses no session and hands its callbacks straight to
// MFInvokeCallback.
class EventGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(MFStartup(MF_VERSION, MFSTARTUP_FULL));
        ASSERT_OK(MFCreateMediaSession(nullptr, session_.GetAddressOf()));
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed before there was a session, hence the null check.
        // The result is ignored because a test that shut the session down itself gets
        // MF_E_SHUTDOWN here.
        if (session_) session_->Shutdown();
        // Shutdown's answers run on the work queue; they must not outlive the test.
        for (auto& recorder : recorders_) EXPECT_TRUE(recorder->WaitUntilNoRequestPending());
        MFShutdown();
    }
    // A recorder on the session, kept until the test has ended.
    ComPtr<EventRecorder> Recorder() {
        // Attach takes over the reference the new recorder starts with. The copy returned adds
        // another, so a test that counts references has to make its own recorder.
        recorders_.push_back(ComPtr<EventRecorder>::Attach(new EventRecorder(session_.Get())));
        return recorders_.back();
    }
    // A negative value means no value, and the event then carries VT_EMPTY; 0 counts as a value
    // and goes out as VT_I8.
    void Queue(MediaEventType type, HRESULT status = S_OK, LONGLONG value = -1) {
        PROPVARIANT v;
        PropVariantInit(&v);
        if (value >= 0) {
            v.vt = VT_I8;
            v.hVal = value;
        }
        ASSERT_OK(session_->QueueEvent(type, GUID_NULL, status, &v));
    }
    ComPtr<IMFMediaSession> session_;
    std::vector<ComPtr<EventRecorder>> recorders_;
};

TEST_F(EventGeneratorTest, GetEventReturnsQueuedEventsInOrderWithTheirContents) {
    Queue(MESessionStarted, S_OK, 1234);
    Queue(MEError, E_FAIL);
    ComPtr<IMFMediaEvent> first, second, none;
    ASSERT_OK(session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, first.GetAddressOf()));
    ASSERT_OK(session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, second.GetAddressOf()));
    // Both events are taken by now, so a call that may not wait has to report the empty queue and
    // leave the pointer null.
    EXPECT_HR(MF_E_NO_EVENTS_AVAILABLE, session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, none.GetAddressOf()));
    EXPECT_FALSE(none);

    MediaEventType type = 0;
    // Starts at a value the first event does not have, so a getter that succeeds without writing
    // is caught. The second event's check works the same way, as status then holds S_OK and E_FAIL
    // is expected.
    HRESULT status = E_FAIL;
    PROPVARIANT value;
    PropVariantInit(&value);
    ASSERT_OK(first->GetType(&type));
    ASSERT_OK(first->GetStatus(&status));
    ASSERT_OK(first->GetValue(&value));
    EXPECT_EQ(MediaEventType(MESessionStarted), type);
    EXPECT_HR(S_OK, status);
    EXPECT_EQ(VT_I8, value.vt);
    EXPECT_EQ(1234, value.hVal);
    ASSERT_OK(second->GetType(&type));
    ASSERT_OK(second->GetStatus(&status));
    EXPECT_EQ(MediaEventType(MEError), type);
    EXPECT_HR(E_FAIL, status);
}

TEST_F(EventGeneratorTest, BlockingGetEventWakesWhenAnEventIsQueued) {
    // The event may be queued before or after GetEvent starts to wait; the test has to pass in
    // both orders.
    std::thread producer([this] { Queue(MESessionPaused); });
    ComPtr<IMFMediaEvent> event;
    ASSERT_OK(session_->GetEvent(0, event.GetAddressOf()));
    producer.join();
    MediaEventType type = 0;
    ASSERT_OK(event->GetType(&type));
    EXPECT_EQ(MediaEventType(MESessionPaused), type);
}

TEST_F(EventGeneratorTest, OneRequestAtATimeEachAnsweredOnTheWorkQueueInOrder) {
    ComPtr<EventRecorder> recorder = Recorder();
    ASSERT_OK(recorder->Begin());
    // The recorder's open request is what makes both calls fail: the same callback may not ask
    // twice, and a direct GetEvent may not take an event the recorder is waiting for.
    EXPECT_HR(MF_E_MULTIPLE_BEGIN, session_->BeginGetEvent(recorder.Get(), nullptr));
    ComPtr<IMFMediaEvent> stolen;
    EXPECT_HR(MF_E_MULTIPLE_SUBSCRIBERS, session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, stolen.GetAddressOf()));

    const MediaEventType order[] = {MESessionTopologySet, MESessionStarted, MESessionPaused, MESessionStopped};
    for (MediaEventType type : order) Queue(type);
    // One request yields one event, so a count of four also shows that the recorder asked again
    // after each answer.
    ASSERT_TRUE(recorder->WaitForCount(4, std::chrono::seconds(5)));
    std::vector<SeenEvent> seen = recorder->Events();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], seen[i].type) << "event " << i;
        EXPECT_NE(std::this_thread::get_id(), seen[i].thread) << "callback ran on the caller's thread";
    }
    // The player's loop: a callback asking again from inside Invoke leaves one request pending.
    EXPECT_HR(MF_E_MULTIPLE_BEGIN, session_->BeginGetEvent(recorder.Get(), nullptr));
}

TEST_F(EventGeneratorTest, ShutdownAnswersThePendingRequestOnceAndGivesItsReferenceBack) {
    // Its own recorder: the test counts the references, and waits for the answer itself.
    ComPtr<EventRecorder> recorder = ComPtr<EventRecorder>::Attach(new EventRecorder(session_.Get()));
    ASSERT_OK(recorder->Begin());
    EXPECT_EQ(2, recorder->RefCount()) << "the session holds the callback while the request is pending";
    Queue(MESessionStarted);  // answered; the recorder asks again, leaving a request pending
    ASSERT_TRUE(recorder->WaitForCount(1, std::chrono::seconds(5)));

    ASSERT_OK(session_->Shutdown());
    // The reference is given back on another thread, possibly after Shutdown has returned, so the
    // count is polled for up to 500 x 10 ms = 5 s.
    for (int i = 0; i < 500 && recorder->RefCount() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1, recorder->RefCount()) << "the pending request's reference was not given back";
    EXPECT_HR(MF_E_SHUTDOWN, recorder->LastEndResult());

    ComPtr<IMFMediaEvent> event;
    EXPECT_HR(MF_E_SHUTDOWN, session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.GetAddressOf()));
    EXPECT_HR(MF_E_SHUTDOWN, session_->BeginGetEvent(recorder.Get(), nullptr));
    EXPECT_HR(MF_E_SHUTDOWN, session_->QueueEvent(MESessionStarted, GUID_NULL, S_OK, nullptr));
    EXPECT_HR(MF_E_SHUTDOWN, session_->Shutdown());
    PROPVARIANT empty;
    PropVariantInit(&empty);
    EXPECT_HR(MF_E_SHUTDOWN, session_->Start(&GUID_NULL, &empty));
    EXPECT_HR(MF_E_SHUTDOWN, session_->Close());
    // The refused BeginGetEvent above must not have kept a reference to the callback.
    EXPECT_EQ(1, recorder->RefCount());
}

// A player that let go of a session and made a new one may still be answered by the old one; the
// new session must not take that answer as its own, or it would count as its pending request.
TEST_F(EventGeneratorTest, EndGetEventRefusesAResultTheGeneratorDidNotGiveOut) {
    Queue(MESessionStarted);
    ComPtr<IMFMediaEvent> event;
    ASSERT_OK(session_->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.GetAddressOf()));
    ComPtr<IMFAsyncResult> foreign;
    // The result carries a genuine event as its object, so checking the object's type alone would
    // let it through; what gives it away is that the session never issued it.
    ASSERT_OK(MFCreateAsyncResult(event.Get(), nullptr, nullptr, foreign.GetAddressOf()));
    ComPtr<IMFMediaEvent> taken;
    EXPECT_HR(E_INVALIDARG, session_->EndGetEvent(foreign.Get(), taken.GetAddressOf()));
    EXPECT_FALSE(taken);

    ComPtr<EventRecorder> recorder = Recorder();
    ASSERT_OK(recorder->Begin());
    Queue(MESessionPaused);
    ASSERT_TRUE(recorder->WaitForCount(1, std::chrono::seconds(5)));
    EXPECT_HR(S_OK, recorder->LastEndResult()) << "its own result is taken";
}

TEST_F(EventGeneratorTest, BlockedGetEventReturnsOnShutdown) {
    std::thread waiter([this] {
        ComPtr<IMFMediaEvent> event;
        EXPECT_HR(MF_E_SHUTDOWN, session_->GetEvent(0, event.GetAddressOf()));
    });
    // Shutdown may come before or after the waiter blocks; either way it must return.
    ASSERT_OK(session_->Shutdown());
    waiter.join();
}

// A callback for MFInvokeCallback: records the thread, optionally throws.
class ThrowingCallback final : public IMFAsyncCallback {
public:
    explicit ThrowingCallback(bool throws) : throws_(throws) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IMFAsyncCallback) return E_NOINTERFACE;
        AddRef();
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the object may be gone by the return. The decrement
        // is atomic, so just one caller sees 0 and deletes.
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult*) override {
        {
            // ran_ is set, and the lock let go, before the throw below, so WaitRan succeeds for a
            // throwing callback too.
            std::lock_guard<std::mutex> lock(mutex_);
            thread_ = std::this_thread::get_id();
            ran_ = true;
        }
        done_.notify_all();
        if (throws_) throw std::runtime_error("callback failure");
        return S_OK;
    }
    bool WaitRan(std::thread::id* thread) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers an Invoke that finished before the wait began. After 5 s without
        // one the result is false and the thread id is still the default one.
        bool ran = done_.wait_for(lock, std::chrono::seconds(5), [this] { return ran_; });
        *thread = thread_;
        return ran;
    }

private:
    const bool throws_;
    LONG volatile refs_ = 1;
    std::mutex mutex_;
    std::condition_variable done_;
    bool ran_ = false;
    std::thread::id thread_;
};

TEST(WorkQueueTest, CallbacksRunOnTheWorkQueueAndAThrowingOneDoesNotStopIt) {
    ComPtr<ThrowingCallback> thrower = ComPtr<ThrowingCallback>::Attach(new ThrowingCallback(true));
    ComPtr<ThrowingCallback> next = ComPtr<ThrowingCallback>::Attach(new ThrowingCallback(false));
    // The throwing callback goes in first, so the second can run only if the queue got past the
    // exception.
    for (IMFAsyncCallback* callback :
         {static_cast<IMFAsyncCallback*>(thrower.Get()), static_cast<IMFAsyncCallback*>(next.Get())}) {
        ComPtr<IMFAsyncResult> result;
        ASSERT_OK(MFCreateAsyncResult(nullptr, callback, nullptr, result.GetAddressOf()));
        ASSERT_OK(MFInvokeCallback(result.Get()));
    }
    std::thread::id first, second;
    ASSERT_TRUE(thrower->WaitRan(&first));
    ASSERT_TRUE(next->WaitRan(&second)) << "the queue stopped after a callback threw";
    EXPECT_NE(std::this_thread::get_id(), first);
    EXPECT_EQ(first, second) << "one session's callbacks must stay in order on one thread";
}

}  // namespace
