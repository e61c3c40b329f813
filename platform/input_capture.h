#pragma once
// The input-capture service: what a low-level keyboard hook and the mouse hook
// library do for macro recording and single-key capture. While a capture runs,
// every key press and release and every mouse button press and release reaches
// the owner's sink on the UI thread as the registered hook message of the capture
// mode, with the key's set-1 scan code and extended flag or the button's screen
// position; keys typed into the program's own window are swallowed (they reach no
// control), except Caps Lock, Num Lock and Scroll Lock, which keep working.
//
// Sources, one at a time so that nothing arrives twice:
//  - the program's window: the window hands its key and button input to OfferKey
//    and OfferButton (the Qt renderer turns the desktop's native scan codes into
//    key messages; headless, the UI library's key messages do). It counts for keys
//    while the window has the focus and for buttons while the pointer is over it.
//  - evdev (EvdevReader), only while a recording runs (never for single-key
//    capture): the keyboards and mice of the machine, read without a grab where the
//    user may read them. Keys are taken from it while the window does not have the
//    focus, buttons while the pointer is elsewhere.
//
// A capture belongs to whoever started it: it ends when the owner stops it or drops
// its Session, when another capture replaces it (a recording replaces anything; a
// single-key capture does not replace a recording, it is refused), on EndAll (the
// window is hidden), and when the service goes. An owner whose capture is replaced
// or ended by EndAll is told through its ended callback.
//
// Everything here runs on the UI thread; the reader thread only posts its batches
// to the message loop, which drops those of a capture that has ended.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "platform/evdev_reader.h"
#include "platform/hook_records.h"
#include "platform/message_loop.h"

namespace lumora {

class InputCapture {
public:
    // Capture modes (the hook mode).
    static constexpr int kSingleKey = 1;
    static constexpr int kHitKey = 2;
    static constexpr int kRecordAppend = 4;
    static constexpr int kRecordBefore = 8;
    static constexpr int kRecordAfter = 16;
    static constexpr int kRecordReplace = 32;
    // Modes that record: the only ones that read evdev.
    static bool IsRecording(int mode);
    // The registered message names of a mode; empty where the mode sends none.
    static std::string_view KeyMessageName(int mode);
    static std::string_view MouseMessageName(int mode);

    enum class Source { Window, Evdev };

    struct Key {
        std::uint8_t scanCode = 0;  // set 1; 0 for a key without one
        bool extended = false;
        bool press = true;
        bool repeat = false;  // auto-repeat of a held key
    };
    struct Button {
        HookButton button = HookButton::Left;
        bool press = true;
        int x = 0;  // screen position
        int y = 0;
    };

    // A hook message for the window: the registered id of the mode's message, wParam
    // as the hooks give it (kHookKeyDown, kHookLeftDown, ...), and the record.
    struct Event {
        std::uint32_t message = 0;
        std::uintptr_t wParam = 0;
        std::variant<KeyHookRecord, MouseHookRecord> record;
    };
    using Sink = std::function<void(const Event&)>;
    using EndedCallback = std::function<void()>;
    // Where the pointer is now, in the UI model's screen pixels, if the renderer knows.
    using PointerQuery = std::function<std::optional<std::pair<int, int>>()>;

    struct Options {
        bool evdev = true;
        EvdevReader::Options reader;
    };

    // Batches of the reader waiting for the UI thread; more are dropped.
    static constexpr std::size_t kMaxQueuedBatches = 256;

    class Session {
    public:
        Session() = default;
        ~Session() { Stop(); }
        Session(Session&& other) noexcept;
        Session& operator=(Session&& other) noexcept;
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        // Ends the capture if it is still this one; the ended callback is not called.
        void Stop();
        // True while this capture runs.
        bool Active() const;
        int Mode() const { return mode_; }

    private:
        friend class InputCapture;
        struct Link;
        Session(std::weak_ptr<Link> link, std::uint64_t id, int mode) : link_(std::move(link)), id_(id), mode_(mode) {}
        std::weak_ptr<Link> link_;
        std::uint64_t id_ = 0;
        int mode_ = 0;
    };

    // Reads the system's input devices while recording.
    InputCapture(MessageLoop& loop, Sink sink);
    InputCapture(MessageLoop& loop, Sink sink, Options options);
    // Ends the running capture without calling back (its owner may be going too) and
    // stops the reader.
    ~InputCapture();
    InputCapture(const InputCapture&) = delete;
    InputCapture& operator=(const InputCapture&) = delete;

    // Starts a capture in `mode`. The session is inactive when the start was refused
    // (a single-key capture while a recording runs).
    Session Start(int mode, EndedCallback ended = {});
    // Ends whatever capture runs; its owner is told.
    void EndAll();
    bool Capturing() const { return current_ != 0; }
    // The running capture's mode; 0 when none runs.
    int Mode() const { return current_ ? mode_ : 0; }

    // --- sources (UI thread)
    // True when the key must be swallowed: it is not passed on to the window's controls.
    bool OfferKey(Source source, const Key& key);
    void OfferButton(Source source, const Button& button);
    void SetWindowFocus(bool focused) { window_focused_ = focused; }
    void SetPointerOverWindow(bool over) { pointer_over_ = over; }
    bool WindowFocused() const { return window_focused_; }
    bool PointerOverWindow() const { return pointer_over_; }
    // Positions of buttons read from evdev; without a query the last position the
    // window saw is used.
    void SetPointerQuery(PointerQuery query) { pointer_query_ = std::move(query); }

    // The evdev source now (not reading while no recording runs).
    EvdevReader::Status EvdevStatus() const;
    bool EvdevAvailable() const { return reader_ && reader_->Usable(); }

private:
    void End(bool tell_owner);
    bool OfferKeyAt(Source source, const Key& key, std::uint32_t time);
    void OfferButtonAt(Source source, const Button& button, std::uint32_t time);
    void OnEvdevBatch(std::uint64_t generation, const std::vector<EvdevReader::Input>& inputs, std::uint32_t time);
    std::uint32_t NowMs() const;

    MessageLoop& loop_;
    Sink sink_;
    std::shared_ptr<Session::Link> link_;
    std::unique_ptr<EvdevReader> reader_;
    std::uint64_t next_id_ = 1;
    std::uint64_t current_ = 0;  // id of the running capture; 0: none
    int mode_ = 0;
    EndedCallback ended_;
    bool window_focused_ = false;
    bool pointer_over_ = false;
    std::pair<int, int> last_pointer_{0, 0};
    PointerQuery pointer_query_;
};

}  // namespace lumora
