/*
 * Shows the tool box in an FLTK window, with the window's event loop in one thread and the program
 * in another. Whatever touches a widget is queued with call(), which waits for it, or post(),
 * which does not, and is run by runTasks() in the window's thread. In the other direction, mouse
 * events and dialog actions go into queues on which the program's thread waits in waitMouse() and
 * nextDialogAction(). An open dialog keeps a record of the values its widgets show, so that only
 * the program's own changes are written back. runInWindow() sets all this up, starts the program
 * and takes it down again.
 */
#include "plt_fltk.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/names.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plt_dialog.h"
#include "plt_window.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace PLATFORM {

namespace {

// Atomic because the window's thread sets it while the program's thread may ask windowShown().
std::atomic<bool> g_shown{false};

class FltkWindow;

// The trace of the window (see plt_fltk.h): opened on first use when
// TALVERON_WINDOW_TRACE names a file; each line is written whole, with the
// process beside the thread (several programs may share one file).
class WindowTrace {
  public:
    static WindowTrace& get() {
        static WindowTrace trace;
        return trace;
    }
    bool on() const { return file_ != nullptr; }
    void line(const std::string& what) {
        if (file_ == nullptr) return;
        // The time is taken before the lock, so lines of two threads that meet here may stand in
        // the file slightly out of order; the time column tells the true order.
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
        std::lock_guard lock(mutex_);
        std::fprintf(file_, "%10lld %7d %-7s %s\n", static_cast<long long>(us), static_cast<int>(getpid()), threadName,
                     what.c_str());
        std::fflush(file_);
    }
    WindowTrace(const WindowTrace&) = delete;
    WindowTrace& operator=(const WindowTrace&) = delete;
    // The name of the calling thread in the trace.
    static thread_local const char* threadName;

  private:
    WindowTrace() : start_(std::chrono::steady_clock::now()) {
        const char* name = std::getenv("TALVERON_WINDOW_TRACE");
        // Opened for appending, so that programs sharing the file add to it and do not overwrite
        // each other. With the variable unset or empty the file stays null and line() returns at
        // once.
        if (name != nullptr && *name != '\0') file_ = std::fopen(name, "a");
    }
    ~WindowTrace() {
        if (file_ != nullptr) std::fclose(file_);
    }
    std::FILE* file_ = nullptr;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point start_;
};

// A thread is "other" until it names itself; runInWindow() names the window's and the program's
// thread.
thread_local const char* WindowTrace::threadName = "other";

// Writes the line (made only when the trace is on).
template <typename Make>
void trace(Make&& make) {
    // The callable runs before this function returns, so callers may capture their locals by
    // reference.
    WindowTrace& t = WindowTrace::get();
    if (t.on()) t.line(make());
}

// An action as the trace shows it.
std::string describe(const Dialog::Action& a) {
    static constexpr const char* kinds[] = {"press", "text", "check", "select", "close", "leave"};
    std::string s = std::string(kinds[a.kind]) + " " + std::to_string(a.control);
    if (a.kind == Dialog::Action::Text) s += " '" + a.text + "'";
    if (a.kind == Dialog::Action::Check) s += a.checked ? " on" : " off";
    if (a.kind == Dialog::Action::Select) {
        s += " [";
        for (size_t k = 0; k < a.selection.size(); ++k) s += (k > 0 ? " " : "") + std::to_string(a.selection[k]);
        s += "]";
    }
    return s;
}

std::mutex g_hookMutex;
std::function<void(DialogStage, const Dialog::Action&)> g_stageHook;

// The dialog action has reached the stage: traced, and the hook called.
void stageReached(DialogStage stage, const Dialog::Action& a) {
    // Indexed by the number of the stage, so the words must stand in the order of its enumerators.
    static constexpr const char* names[] = {"queued", "taken", "shown"};
    trace([&] { return std::string(names[static_cast<int>(stage)]) + " " + describe(a); });
    std::function<void(DialogStage, const Dialog::Action&)> hook;
    {
        // The hook is copied under the lock and called after it, so it may itself set another
        // hook. It runs in the window's thread for a queued action and in the program's thread for
        // one taken or shown, and must cope with both.
        std::lock_guard lock(g_hookMutex);
        hook = g_stageHook;
    }
    if (hook) hook(stage, a);
}

// The graphics window: shows the raster and reports the mouse.
class GraphicsView : public Fl_Widget {
  public:
    GraphicsView(FltkWindow& owner, int x, int y, int w, int h) : Fl_Widget(x, y, w, h), owner_(owner) {}
    void draw() override;
    int handle(int event) override;

  private:
    FltkWindow& owner_;
    // Kept between draws so that a raster of unchanged size needs no new memory.
    std::vector<unsigned char> rgb_;
};

// The frame: menu bar, graphics window and status bar.
class Frame : public Fl_Double_Window {
  public:
    Frame(int w, int h) : Fl_Double_Window(w, h) {}
    int handle(int event) override {
        // Escape never closes the frame.
        if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) return 1;
        return Fl_Double_Window::handle(event);
    }
    void resize(int x, int y, int w, int h) override;
    // Empty until the window has made the frame's children; resize() tests for that.
    std::function<void()> layout;
};

// A text window of the foundation (the progress window, say).
class TextView : public Fl_Double_Window {
  public:
    // The size is a placeholder: textWindowShown() gives the window its real size from the rows
    // and columns.
    TextView() : Fl_Double_Window(100, 100) {}
    void draw() override {
        fl_font(FL_COURIER, 14);
        // Cells are placed on a fixed grid: row 2, column 3 starts at x = 2 * cw and y = ch. The
        // window is sized with the same font, and the two must stay alike.
        const int cw = static_cast<int>(fl_width('M')), ch = fl_height();
        fl_color(FL_WHITE);
        fl_rectf(0, 0, w(), h());
        for (int32_t r = 1; r <= content.rows; ++r) {
            for (int32_t c = 1; c <= content.columns; ++c) {
                const SCREEN::Cell& cell = content.at(r, c);
                fl_color(fl_rgb_color(cell.background.red, cell.background.green, cell.background.blue));
                fl_rectf((c - 1) * cw, (r - 1) * ch, cw, ch);
                fl_color(fl_rgb_color(cell.text.red, cell.text.green, cell.text.blue));
                const char s[2] = {cell.character, 0};
                // FLTK draws from the baseline, which lies the font's descent above the lower edge
                // of the cell.
                fl_draw(s, (c - 1) * cw, (r - 1) * ch + ch - fl_descent());
            }
        }
    }
    SCREEN::TextWindow content;
};

struct DialogWidgets;

// What a dialog widget's callback needs to know.
struct WidgetTag {
    // The kind decides to which widget class the callback casts, so it has to match the widget
    // that openDialog() makes for it.
    DialogWidgets* owner;
    int32_t id;
    ControlKind kind;
};

// The widgets of an open dialog.
struct DialogWidgets {
    // A deque because the widgets keep pointers to these entries, and adding to its end does not
    // move those already there.
    std::deque<WidgetTag> tags;
    Fl_Double_Window* window = nullptr;
    std::map<int32_t, Fl_Widget*> controls;
    // Guards the queue of actions, which the window's thread fills and the program's thread
    // empties.
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Dialog::Action> actions;
    // Set while a text action is applied and 0 otherwise; showValues() leaves this control alone.
    int32_t lastSource = 0;  // the control of the action applied last
    // The values each widget shows as far as the program knows them: those
    // it was last given, or those the user gave it by the action applied.
    // Read and written only while the program's thread applies an action or
    // has the values shown (it waits while the window's thread shows them).
    std::map<int32_t, Dialog::Control> shown;
};

// Implements both back ends, that of the graphics window and that of the text screen. Its
// overrides are called from the program's thread and reach the widgets through call() or post().
class FltkWindow final : public Backend, public SCREEN::Backend {
  public:
    // Must be constructed in the thread that runs the event loop, because call() compares against
    // the thread noted here.
    FltkWindow() : main_(std::this_thread::get_id()) {
        const int width = kDefaultFrame.width, height = kDefaultFrame.height;
        frame_ = new Frame(width, kMenuBarHeight + height);
        frame_->position(kDefaultFrame.x, kDefaultFrame.y);
        menuBar_ = new Fl_Menu_Bar(0, 0, width, kMenuBarHeight);
        view_ = new GraphicsView(*this, 0, kMenuBarHeight, graphicsWidth(), graphicsHeight());
        status_ = new Fl_Box(0, kMenuBarHeight + height - kStatusBarHeight, width, kStatusBarHeight);
        status_->box(FL_THIN_DOWN_BOX);
        status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        status_->hide();
        frame_->end();
        frame_->resizable(frame_);
        // Set after the children exist: position() above already goes through Frame::resize(),
        // which would otherwise lay out a menu bar and a view not yet made.
        frame_->layout = [this] { layout(); };
        frame_->callback(onClose, this);
        frame_->copy_label(title().empty() ? "talveron" : title().c_str());
        rebuildMenus();
        frame_->show();
        Fl::focus(view_);
    }

    ~FltkWindow() override {
        for (auto& [unit, view] : texts_) delete view;
        delete frame_;
    }

    // Runs the task in the window's thread and waits for it.
    void call(const std::function<void()>& task) {
        // In the window's own thread the task runs directly. Waiting there for the queue would
        // never end, since the same thread has to empty it.
        if (std::this_thread::get_id() == main_) return task();
        // Shared because std::function needs a task that can be copied and a promise cannot be. As
        // the caller waits, tasks given to call() may capture locals by reference; those given to
        // post() must own copies.
        auto done = std::make_shared<std::promise<void>>();
        auto result = done->get_future();
        post([task, done] {
            task();
            done->set_value();
        });
        result.wait();
    }

    // Runs the task in the window's thread without waiting.
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(tasksMutex_);
            tasks_.push_back(std::move(task));
        }
        // Wakes the event loop from another thread. One run of runTasks() empties the whole queue,
        // so a later wake-up may find nothing to do.
        Fl::awake(runTasks, this);
    }

    std::vector<std::string> cutLabels() {
        DialogWidgets* d = nullptr;
        {
            // The lock is released before call(): the window's thread takes the same mutex in
            // interrupt(), and holding it while waiting for that thread would block both.
            std::lock_guard lock(dialogMutex_);
            d = dialog_;
        }
        std::vector<std::string> cut;
        if (d == nullptr) return cut;
        call([&] {
            for (const auto& [id, w] : d->controls) {
                // A list's lines: each within the list beside its scroll
                // bar and inside its frame, or cut.
                if (auto* list = dynamic_cast<Fl_Browser*>(w)) {
                    // fl_width() and fl_measure() go by the current font, so it is set to the
                    // widget's own before measuring.
                    fl_font(list->textfont(), list->textsize());
                    const int room = list->w() - Fl::box_dw(list->box()) - Fl::scrollbar_size() - 4;
                    for (int k = 1; k <= list->size(); ++k) {
                        const char* text = list->text(k);
                        if (text != nullptr && static_cast<int>(fl_width(text)) > room) cut.emplace_back(text);
                    }
                }
                const char* label = w->label();
                if (label == nullptr || *label == '\0') continue;
                fl_font(w->labelfont(), w->labelsize());
                // A width of 0 asks fl_measure() not to wrap, so the label is measured as it
                // stands.
                int width = 0, height = 0;
                fl_measure(label, width, height, 0);
                // A check box's or a radio button's mark and the frame's
                // inner margin take their room.
                const bool marked = dynamic_cast<Fl_Check_Button*>(w) != nullptr ||
                                    dynamic_cast<Fl_Round_Button*>(w) != nullptr;
                // A check box 120 pixels wide with labels of size 14 has 120 - (14 + 8) - 4 = 94
                // pixels for its text.
                const int room = w->w() - (marked ? w->labelsize() + 8 : 0) - 4;
                if (width > room) cut.emplace_back(label);
            }
        });
        return cut;
    }

    void programEnded() {
        // The flag is set before the wake-up, so the loop in runInWindow() finds it when it wakes
        // and need not run into its timeout.
        ended_ = true;
        Fl::awake();
    }
    bool ended() const { return ended_; }

    // Every mouse event of the graphics window (window thread).
    void mouse(const MouseEvent& e) {
        mouseEventSeen(e);
        {
            std::lock_guard lock(eventsMutex_);
            // Moves are merged: only the latest waits.
            if (e.kind == kMouseMove && !events_.empty() && events_.back().kind == kMouseMove) {
                events_.back() = e;
            } else if (events_.size() < 256) {
                // At most 256 events wait; beyond that an event is not queued until the program
                // has taken some. A move that replaces a waiting move needs no place of its own.
                events_.push_back(e);
            }
        }
        eventsCv_.notify_all();
    }

    void interrupt() {
        {
            // This lock ends before the dialog's mutex is taken. nextDialogAction() takes the two
            // in the opposite order, so holding both here could block the threads against each
            // other.
            std::lock_guard lock(eventsMutex_);
            interrupted_ = true;
        }
        eventsCv_.notify_all();
        std::lock_guard lock(dialogMutex_);
        if (dialog_ != nullptr) {
            {
                // The empty locked section closes a gap: the program's thread tests closed_ while
                // it holds this mutex. Once the mutex has been had here, that thread is either
                // waiting already and gets the notice, or will test after the change.
                std::lock_guard dl(dialog_->mutex);
            }
            dialog_->cv.notify_all();
        }
    }

    bool key(int event) {
        const int k = Fl::event_key();
        int32_t code = 0;
        // Letters are passed on as their capitals, 'c' as 'C', with the shift key reported
        // separately; FL_F + 3 becomes kKeyF1 + 2.
        if (k >= 'a' && k <= 'z') {
            code = k - 'a' + 'A';
        } else if (k >= FL_F + 1 && k <= FL_F + 24) {
            code = kKeyF1 + (k - FL_F - 1);
        } else if (k == FL_Escape) {
            code = kKeyEscape;
        } else {
            return false;
        }
        (void)event;
        int32_t modifiers = 0;
        if (Fl::event_state(FL_SHIFT)) modifiers |= kStateShift;
        if (Fl::event_state(FL_CTRL)) modifiers |= kStateControl;
        // A key that the program does not take is given back to FLTK, which may then try it as a
        // shortcut. One that is taken also wakes a waiting program.
        if (!keyPressed(code, modifiers)) return false;
        interrupt();
        return true;
    }

    // The layout of the frame's children.
    void layout() {
        const int w = frame_->w(), h = frame_->h();
        menuBar_->resize(0, 0, w, kMenuBarHeight);
        // The view has the size of the graphics, not that of the frame; a larger frame leaves room
        // beside it and a smaller one cuts it off.
        view_->resize(0, kMenuBarHeight, graphicsWidth(), graphicsHeight());
        status_->resize(0, h - kStatusBarHeight, w, kStatusBarHeight);
        frame_->redraw();
    }

    // PLATFORM::Backend
    FrameGeometry frame() override {
        FrameGeometry g;
        call([&] {
            // Once maximised, the frame is reported as the whole screen and no longer by its own
            // position and size.
            if (maximised_) {
                g = FrameGeometry{0, 0, Fl::w(), Fl::h()};
                return;
            }
            g.x = frame_->x();
            g.y = frame_->y();
            g.width = frame_->w();
            // Only the room for the graphics counts as height: without the menu bar, and without
            // the status bar while it shows.
            g.height = frame_->h() - kMenuBarHeight - (status_->visible() ? kStatusBarHeight : 0);
        });
        return g;
    }
    int32_t screenWidth() override {
        int32_t width = 0;
        call([&] {
            int x = 0, y = 0, w = 0, h = 0;
            Fl::screen_work_area(x, y, w, h);
            width = w;
        });
        return width;
    }
    void maximise() override {
        call([&] {
            maximised_ = true;
            int x = 0, y = 0, w = 0, h = 0;
            Fl::screen_work_area(x, y, w, h);
            frame_->resize(x, y, w, h);
        });
    }
    void graphicsConfigured(int32_t, int32_t) override {
        post([this] { layout(); });
    }
    void titleChanged(std::string_view text) override {
        // The text is copied because the task runs after this method has returned, when the
        // caller's text may be gone.
        const std::string t(text);
        post([this, t] { frame_->copy_label(t.c_str()); });
    }
    void statusBarChanged(bool shown, std::string_view message) override {
        const std::string m(message);
        post([this, shown, m] {
            status_->copy_label(m.c_str());
            if (shown) {
                status_->show();
            } else {
                status_->hide();
            }
            layout();
        });
    }
    void focus() override {
        post([this] {
            frame_->show();
            Fl::focus(view_);
        });
    }
    void rasterChanged() override {
        // While a redraw is waiting, further changes need none of their own: the draw reads the
        // raster as it is by then.
        if (redrawPending_.exchange(true)) return;
        post([this] {
            // Cleared before the redraw is asked for, so that a change from now on queues a new
            // one and is not lost.
            redrawPending_ = false;
            view_->redraw();
        });
    }
    void menusChanged() override {
        // Stays set until the menus are really rebuilt, also while that is put off because a menu
        // is open.
        if (menusPending_.exchange(true)) return;
        post([this] { rebuildMenusLater(this); });
    }
    bool waitMouse(int32_t mask, MouseEvent& event) override {
        std::unique_lock lock(eventsMutex_);
        for (;;) {
            if (closed_) return false;
            // An interrupt is remembered until somebody waits, so one that came earlier ends the
            // next wait at once. The caller gets true with an empty event; the mouse events stay
            // queued.
            if (interrupted_) {
                interrupted_ = false;
                event = MouseEvent{};
                return true;
            }
            // Events that the mask does not ask for are taken out and dropped: with a move and a
            // left press waiting, a caller asking for the press gets it and the move is gone.
            while (!events_.empty()) {
                const MouseEvent e = events_.front();
                events_.pop_front();
                if ((e.kind & mask) != 0) {
                    event = e;
                    return true;
                }
            }
            eventsCv_.wait(lock);
        }
    }
    bool chooseFile(const FileRequest& request, std::string& path) override {
        trace([&] { return "file chooser '" + request.title + "'"; });
        bool chosen = false;
        // The task runs an event loop of its own until the chooser is closed; the program's thread
        // waits that long, and the window goes on being served.
        call([&] {
            chooserLabels(request);
            std::string start = request.folder;
            Fl_File_Chooser chooser(start.empty() ? "." : start.c_str(),
                                    request.pattern.empty() ? "*" : request.pattern.c_str(),
                                    request.save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE,
                                    request.title.c_str());
            chooser.show();
            while (chooser.shown()) Fl::wait();
            // The path is written only for a file chosen; after a cancel it keeps what the caller
            // had in it.
            if (chooser.count() > 0 && chooser.value() != nullptr) {
                path = chooser.value();
                chosen = true;
            }
        });
        return chosen;
    }
    void openDialog(Dialog& dialog) override;
    bool nextDialogAction(Dialog& dialog) override;
    void dialogChanged(Dialog& dialog) override;
    void closeDialog(Dialog& dialog) override;

    // SCREEN::Backend
    bool messageBox(std::string_view title, std::string_view text, int32_t kind) override {
        bool answer = true;
        const std::string t(title), m(text);
        trace([&] { return "box '" + t + "': " + m; });
        call([&] {
            fl_message_title(t.c_str());
            const SCREEN::ButtonWords words = SCREEN::buttonWords();
            // FLTK's message and alert boxes take their one button's
            // label from fl_close.
            fl_close = words.close;
            // The texts go in through "%s", so a percent sign in a message is not read as a
            // format.
            if (kind == 1) {
                fl_alert("%s", m.c_str());
            } else if (kind == 3 || kind == 4) {
                // The second button given is number 1, so yes counts as 1; no and Escape both give
                // 0. The other kinds of box return true.
                answer = fl_choice("%s", words.no, words.yes, nullptr, m.c_str()) == 1;
            } else {
                fl_message("%s", m.c_str());
            }
        });
        return answer;
    }
    bool yesNoDialog(std::string_view question, std::string_view yes, std::string_view no) override {
        bool answer = false;
        const std::string q(question), y(yes), n(no);
        trace([&] { return "question: " + q; });
        call([&] {
            fl_message_title("talveron");
            answer = fl_choice("%s", n.c_str(), y.c_str(), nullptr, q.c_str()) == 1;
        });
        return answer;
    }
    void textWindowShown(const SCREEN::TextWindow& window) override {
        const SCREEN::TextWindow copy = window;
        post([this, copy] {
            // One view per unit, made at the first showing. Hiding keeps it, and a later showing
            // uses it again.
            TextView*& view = texts_[copy.unit];
            if (view == nullptr) view = new TextView();
            view->content = copy;
            // The same font as in TextView::draw(), so that the grid drawn there fills the window
            // exactly. At least one column and one row keep the size above zero.
            fl_font(FL_COURIER, 14);
            view->size(static_cast<int>(fl_width('M')) * std::max(copy.columns, 1),
                       fl_height() * std::max(copy.rows, 1));
            view->copy_label(copy.title.c_str());
            view->show();
            view->redraw();
        });
    }
    void textWindowHidden(int32_t unit) override {
        post([this, unit] {
            const auto it = texts_.find(unit);
            if (it != texts_.end()) it->second->hide();
        });
    }
    void focus(int32_t unit) override {
        post([this, unit] {
            const auto it = texts_.find(unit);
            if (it != texts_.end()) {
                it->second->show();
            } else {
                frame_->show();
                Fl::focus(view_);
            }
        });
    }
    void fillTextArea(int32_t, int32_t, int32_t, int32_t, int32_t) override {}

  private:
    static void runTasks(void* self) {
        auto* w = static_cast<FltkWindow*>(self);
        for (;;) {
            std::function<void()> task;
            {
                // The lock covers only taking the task out. The task runs without it, so it may
                // queue more, and those are run by this same loop.
                std::lock_guard lock(w->tasksMutex_);
                if (w->tasks_.empty()) return;
                task = std::move(w->tasks_.front());
                w->tasks_.pop_front();
            }
            task();
        }
    }

    static void onClose(Fl_Widget*, void* self) {
        auto* w = static_cast<FltkWindow*>(self);
        // Any answer but yes, Escape included, leaves the window and the program as they were.
        if (exitQuery()) {
            const bool english = INSTALL.language == 1;
            const SCREEN::ButtonWords words = SCREEN::buttonWords();
            fl_message_title("talveron");
            if (fl_choice("%s", words.no, words.yes, nullptr, english ? "Exit the program?" : "Programm beenden?") != 1)
                return;
        }
        windowClosed();
        {
            // Nothing is hidden here. closed_ makes waitMouse() and nextDialogAction() return
            // false, and the window stays until the program's thread has come to its end.
            std::lock_guard lock(w->eventsMutex_);
            w->closed_ = true;
        }
        w->interrupt();
    }

    static void onMenu(Fl_Widget*, void* data);

    // Rebuilds the menu bar once no menu is open.
    static void rebuildMenusLater(void* self) {
        auto* w = static_cast<FltkWindow*>(self);
        // While a menu is open FLTK works on the very items that a rebuild would free, so it is
        // tried again every 50 milliseconds.
        if (Fl::grab() != nullptr) {
            Fl::add_timeout(0.05, rebuildMenusLater, self);
            return;
        }
        w->menusPending_ = false;
        w->rebuildMenus();
    }

    void rebuildMenus();

    std::thread::id main_;
    Frame* frame_ = nullptr;
    Fl_Menu_Bar* menuBar_ = nullptr;
    GraphicsView* view_ = nullptr;
    Fl_Box* status_ = nullptr;
    bool maximised_ = false;
    std::map<int32_t, TextView*> texts_;

    std::mutex tasksMutex_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> redrawPending_{false};
    std::atomic<bool> menusPending_{false};

    std::mutex eventsMutex_;
    std::condition_variable eventsCv_;
    std::deque<MouseEvent> events_;
    bool interrupted_ = false;
    bool closed_ = false;

    // The menu items shown and the texts they point to.
    std::vector<Fl_Menu_Item> items_;
    // Menu items hold bare pointers to their texts, so these strings must live as long as items_
    // is on show.
    std::deque<std::string> labels_;

    // Guards only the pointer below, which interrupt() reads in the window's thread while the
    // program's thread opens and closes dialogs.
    std::mutex dialogMutex_;
    DialogWidgets* dialog_ = nullptr;

    friend class GraphicsView;
};

// Set by runInWindow() while the program runs and null otherwise.
FltkWindow* g_window = nullptr;

void GraphicsView::draw() {
    int32_t width = 0, height = 0;
    withRaster([&](const Raster& r) {
        width = r.width();
        height = r.height();
        // Three bytes a pixel, row after row without gaps: a raster of 2 by 1 takes 6 bytes. The
        // drawing follows after the raster has been let go.
        rgb_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        size_t k = 0;
        for (Pixel p : r.pixels()) {
            rgb_[k++] = static_cast<unsigned char>(red(p));
            rgb_[k++] = static_cast<unsigned char>(green(p));
            rgb_[k++] = static_cast<unsigned char>(blue(p));
        }
    });
    fl_push_clip(x(), y(), w(), h());
    // Grey goes first, for the part of the view that the raster does not cover; the clip keeps a
    // larger raster inside the view.
    fl_color(FL_GRAY);
    fl_rectf(x(), y(), w(), h());
    if (width > 0 && height > 0) fl_draw_image(rgb_.data(), x(), y(), width, height, 3, 0);
    fl_pop_clip();
}

int GraphicsView::handle(int event) {
    auto modifiers = [] {
        int32_t m = 0;
        if (Fl::event_state(FL_SHIFT)) m |= kStateShift;
        if (Fl::event_state(FL_CTRL)) m |= kStateControl;
        return m;
    };
    auto buttons = [] {
        int32_t b = 0;
        if (Fl::event_state(FL_BUTTON1)) b |= kStateLeft;
        if (Fl::event_state(FL_BUTTON3)) b |= kStateRight;
        return b;
    };
    MouseEvent e;
    // Event positions are relative to the window; less the widget's own place they count from the
    // top left corner of the graphics.
    e.px = Fl::event_x() - x();
    e.py = Fl::event_y() - y();
    switch (event) {
        // FLTK sends moves only to a widget that accepts the entering mouse, and keys only to one
        // that accepts the focus, so these answer 1.
        case FL_ENTER:
        case FL_LEAVE:
        case FL_FOCUS:
        case FL_UNFOCUS:
            return 1;
        case FL_PUSH:
            Fl::focus(this);
            if (Fl::event_button() == FL_LEFT_MOUSE) {
                e.kind = kMouseLeftDown;
                // The button is added here and taken away at its release, so keyState describes
                // the moment after the event whatever state FLTK reports for the changing button.
                e.keyState = (buttons() | kStateLeft) | modifiers();
            } else if (Fl::event_button() == FL_RIGHT_MOUSE) {
                e.kind = kMouseRightDown;
                e.keyState = (buttons() | kStateRight) | modifiers();
            } else {
                // Other buttons are swallowed without an event for the program.
                return 1;
            }
            owner_.mouse(e);
            return 1;
        case FL_RELEASE:
            if (Fl::event_button() == FL_LEFT_MOUSE) {
                e.kind = kMouseLeftUp;
                e.keyState = (buttons() & ~kStateLeft) | modifiers();
            } else if (Fl::event_button() == FL_RIGHT_MOUSE) {
                e.kind = kMouseRightUp;
                e.keyState = (buttons() & ~kStateRight) | modifiers();
            } else {
                return 1;
            }
            owner_.mouse(e);
            return 1;
        // A move with a button held comes as a drag; the program gets the same kind for both and
        // sees the button in keyState.
        case FL_MOVE:
        case FL_DRAG:
            e.kind = kMouseMove;
            e.keyState = buttons() | modifiers();
            owner_.mouse(e);
            return 1;
        case FL_KEYDOWN:
            return owner_.key(event) ? 1 : 0;
        default:
            return Fl_Widget::handle(event);
    }
}

void Frame::resize(int x, int y, int w, int h) {
    Fl_Double_Window::resize(x, y, w, h);
    if (layout) layout();
}

void FltkWindow::onMenu(Fl_Widget*, void* data) {
    // Menu and item number share one value, as rebuildMenus() packs them, both from 1: item 3 of
    // menu 2 is (2 << 16) | 3 = 131075, which splits into 2 and 3 again.
    const auto code = reinterpret_cast<intptr_t>(data);
    chooseMenuItem(static_cast<int32_t>(code >> 16), static_cast<int32_t>(code & 0xFFFF));
    if (g_window != nullptr) {
        // Wakes a program waiting for the mouse or a dialog action. The rebuild that follows is
        // needed because FLTK switches the mark of a checkable item by itself; the marks then
        // follow the program's state again.
        g_window->interrupt();
        g_window->menusChanged();
    }
}

void FltkWindow::rebuildMenus() {
    const std::vector<Menu> bar = menuBar();
    std::vector<Fl_Menu_Item> items;
    std::deque<std::string> labels;
    // Returns a pointer into the deque, whose strings stay in place while more are added. A tab
    // before a key name becomes six blanks.
    auto label = [&labels](const std::string& text) {
        std::string shown = text;
        const size_t tab = shown.find('\t');
        if (tab != std::string::npos) shown.replace(tab, 1, "      ");
        labels.push_back(shown);
        return labels.back().c_str();
    };
    for (size_t m = 0; m < bar.size(); ++m) {
        const Menu& menu = bar[m];
        Fl_Menu_Item title{};
        title.text = label(menu.title);
        // Alt with the first letter opens the menu: "File" answers to Alt+f.
        if (!menu.title.empty())
            title.shortcut_ = FL_ALT + (std::tolower(static_cast<unsigned char>(menu.title[0])));
        // FLTK takes the entries after a submenu title as its items, up to the next entry without
        // a text.
        title.flags = FL_SUBMENU | (menu.greyed ? FL_MENU_INACTIVE : 0);
        items.push_back(title);
        for (size_t k = 0; k < menu.items.size(); ++k) {
            const MenuItem& it = menu.items[k];
            // A separator gets no entry but keeps its number, so the items after it are still
            // reported by their place in the program's menu. One that comes first in a menu has no
            // item before it and draws nothing.
            if (it.separator) {
                // A separator is the dividing line under the item before it.
                if (items.back().text != nullptr && !(items.back().flags & FL_SUBMENU))
                    items.back().flags |= FL_MENU_DIVIDER;
                continue;
            }
            Fl_Menu_Item item{};
            item.text = label(it.text);
            item.callback_ = onMenu;
            item.user_data_ =
                reinterpret_cast<void*>(static_cast<intptr_t>(((m + 1) << 16) | (k + 1)));
            item.flags = (it.greyed ? FL_MENU_INACTIVE : 0) | (it.checkable ? FL_MENU_TOGGLE : 0) |
                         (it.checked ? FL_MENU_VALUE : 0);
            items.push_back(item);
        }
        // An empty entry ends this menu; one more after the loop ends the bar.
        items.push_back(Fl_Menu_Item{});
    }
    items.push_back(Fl_Menu_Item{});
    // The new items first, then the old ones go.
    menuBar_->menu(nullptr);
    // The bar uses this array and does not copy it, so it has been taken off the bar first. Moving
    // the deque leaves its strings where they are, and the items' pointers stay valid.
    items_ = std::move(items);
    labels_ = std::move(labels);
    menuBar_->menu(items_.data());
    menuBar_->redraw();
}

// ---------------------------------------------------------------------------
// Dialogs

void dialogWidgetChanged(Fl_Widget* widget, void* data);

// A widget as the trace names it: a dialog's control by its identifier.
std::string widgetName(Fl_Widget* w) {
    if (w == nullptr) return "none";
    // A dialog's control is known by its callback; only then is the user data a WidgetTag that may
    // be read as one.
    if (w->callback() == dialogWidgetChanged && w->user_data() != nullptr)
        return "control " + std::to_string(static_cast<const WidgetTag*>(w->user_data())->id);
    const Fl_Window* top = w->as_window() != nullptr ? w->as_window() : w->window();
    return std::string("widget of '") + (top != nullptr && top->label() != nullptr ? top->label() : "") + "'";
}

// Every event that FLTK hands to a window, traced with the input focus
// that it leaves (installed while the trace is on).
int traceDispatch(int event, Fl_Window* w) {
    Fl_Widget* before = Fl::focus();
    // Moves, drags, entering and leaving are left out, as they would drown the other events.
    if (event != FL_MOVE && event != FL_DRAG && event != FL_ENTER && event != FL_LEAVE && event != FL_NO_EVENT) {
        trace([&] {
            std::string s = std::string("event ") + (event >= 0 && event <= FL_FULLSCREEN ? fl_eventnames[event] : "?") +
                            " in '" + (w != nullptr && w->label() != nullptr ? w->label() : "") + "'";
            if (event == FL_PUSH || event == FL_RELEASE)
                s += " at " + std::to_string(Fl::event_x()) + "," + std::to_string(Fl::event_y());
            if (event == FL_KEYDOWN || event == FL_KEYUP || event == FL_SHORTCUT) s += " key " + std::to_string(Fl::event_key());
            return s;
        });
    }
    // The event still has to be handled here. Fl::handle_() is called because Fl::handle() would
    // come back to this function.
    const int handled = Fl::handle_(event, w);
    if (Fl::focus() != before) trace([&] { return "focus " + widgetName(before) + " -> " + widgetName(Fl::focus()); });
    return handled;
}

// Called in the window's thread, it only queues the action; the program's thread applies it. The
// widget already shows the change by then.
void pushAction(DialogWidgets& d, const Dialog::Action& a) {
    {
        std::lock_guard lock(d.mutex);
        d.actions.push_back(a);
    }
    d.cv.notify_all();
    stageReached(DialogStage::Queued, a);
}

void dialogWidgetChanged(Fl_Widget* widget, void* data) {
    auto* tag = static_cast<WidgetTag*>(data);
    Dialog::Action a;
    a.control = tag->id;
    switch (tag->kind) {
        case ControlKind::Edit:
            a.kind = Dialog::Action::Text;
            a.text = static_cast<Fl_Input*>(widget)->value();
            break;
        // A pick from the drop-down list also comes as the text that it leaves in the field, not
        // as a selection.
        case ControlKind::Combo:
            a.kind = Dialog::Action::Text;
            a.text = static_cast<Fl_Input_Choice*>(widget)->value();
            break;
        case ControlKind::CheckBox:
        case ControlKind::Radio:
            a.kind = Dialog::Action::Check;
            a.checked = static_cast<Fl_Button*>(widget)->value() != 0;
            break;
        case ControlKind::List:
        case ControlKind::MultiList: {
            a.kind = Dialog::Action::Select;
            auto* b = static_cast<Fl_Browser*>(widget);
            // Lines count from 1, as the dialog's items do. The whole selection is sent each time,
            // so the receiver replaces what it had.
            for (int k = 1; k <= b->size(); ++k)
                if (b->selected(k)) a.selection.push_back(k);
            // Where the user scrolled the list to: a refill keeps it there.
            a.top = b->topline();
            break;
        }
        default:
            a.kind = Dialog::Action::Press;
            break;
    }
    pushAction(*tag->owner, a);
}

// An edit field that tells when the user leaves it.
class LeavingInput : public Fl_Input {
  public:
    LeavingInput(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
    int handle(int event) override {
        // Each change was sent as it was typed, so the program has the field's last text before it
        // hears of the leaving. The field has no user data until openDialog() has given it a tag.
        if (event == FL_UNFOCUS && user_data() != nullptr) {
            auto* tag = static_cast<WidgetTag*>(user_data());
            Dialog::Action a;
            a.kind = Dialog::Action::Leave;
            a.control = tag->id;
            pushAction(*tag->owner, a);
        }
        return Fl_Input::handle(event);
    }
};

// The window stays open: the program's thread turns the action into a Cancel, and closeDialog()
// then hides it.
void dialogClosed(Fl_Widget*, void* data) {
    Dialog::Action a;
    a.kind = Dialog::Action::Close;
    pushAction(*static_cast<DialogWidgets*>(data), a);
}

// The values the user's action has put into its widget (what it shows
// now as far as the program's thread can know), taken the same way as the
// dialog takes them.
void userShown(DialogWidgets& d, const Dialog::Action& a) {
    // Runs before the dialog applies the action. When radio button B is pressed, the record for B
    // already says on; the dialog then switches A off, so only A differs from its record and only
    // A's widget is written.
    const auto it = d.shown.find(a.control);
    if (it == d.shown.end()) return;
    Dialog::Control& s = it->second;
    switch (a.kind) {
        case Dialog::Action::Text:
            s.text = a.text;
            break;
        case Dialog::Action::Check:
            s.checked = a.checked;
            break;
        case Dialog::Action::Select:
            std::fill(s.selected.begin(), s.selected.end(), false);
            for (int32_t index : a.selection) {
                if (index < 1 || static_cast<size_t>(index) > s.selected.size()) continue;
                s.selected[static_cast<size_t>(index - 1)] = true;
                // The same rule as in Dialog::userAction(): the first valid line wins except in a
                // multiple list. If the two differed, the list would be written again without
                // need.
                if (s.layout.kind != ControlKind::MultiList) break;
            }
            break;
        default:
            break;
    }
}

// Shows in the widgets what the program has changed in the dialog's values
// since they were last shown, all but the one control whose text action is
// being applied. A widget whose values the program left as they were keeps
// what it shows: the user may have acted there a moment ago, and that
// action may not have been taken yet (a list line pressed, its release and
// selection still on the way while the field left before it is being
// applied; a text typed on), so values of an earlier moment would wipe it.
void showValues(const Dialog& dialog, DialogWidgets& d, int32_t skip) {
    for (const auto& c : dialog.controls()) {
        const auto it = d.controls.find(c.layout.id);
        // The skipped control's record is not updated either, so a text that a callback gives that
        // field still counts as a difference and is put in by a later showing that does not skip
        // it.
        if (it == d.controls.end() || c.layout.id == skip) continue;
        Fl_Widget* w = it->second;
        // At the first showing the record is made from the control itself and no difference can be
        // found; fresh then forces every value into its widget.
        const auto [was, fresh] = d.shown.try_emplace(c.layout.id, c);
        const Dialog::Control& s = was->second;
        if (fresh || c.enabled != s.enabled) {
            if (c.enabled) {
                w->activate();
            } else {
                w->deactivate();
            }
        }
        switch (c.layout.kind) {
            case ControlKind::Edit:
                if (!fresh && c.text == s.text) break;
                trace([&] { return "show " + std::to_string(c.layout.id) + " '" + c.text + "'"; });
                static_cast<Fl_Input*>(w)->value(c.text.c_str());
                break;
            case ControlKind::Combo: {
                auto* combo = static_cast<Fl_Input_Choice*>(w);
                if (fresh || c.items != s.items) {
                    // New items mean the drop-down list is built afresh, and the text is then set
                    // again from the dialog's value.
                    combo->clear();
                    for (const auto& item : c.items) combo->add(item.c_str());
                    combo->value(c.text.c_str());
                } else if (c.text != s.text) {
                    combo->value(c.text.c_str());
                }
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::Radio:
                if (fresh || c.checked != s.checked) static_cast<Fl_Button*>(w)->value(c.checked ? 1 : 0);
                break;
            case ControlKind::List:
            case ControlKind::MultiList: {
                auto* b = static_cast<Fl_Browser*>(w);
                const bool items = fresh || c.items != s.items;
                const bool scrolled = fresh || c.top != s.top;
                // Each of the three changes goes through the same steps below, as a refill or a
                // deselection wipes the marks and they must be set again.
                if (!items && !scrolled && c.selected == s.selected) break;
                trace([&] {
                    std::string l = std::string(items ? "refill " : "select ") + std::to_string(c.layout.id) + " (" +
                                    std::to_string(c.items.size()) + " items), top " + std::to_string(c.top) +
                                    ", selected [";
                    for (size_t k = 0; k < c.selected.size(); ++k)
                        if (c.selected[k]) l += " " + std::to_string(k + 1);
                    l += " ], shown [";
                    for (int k = 1; k <= b->size(); ++k)
                        if (b->selected(k)) l += " " + std::to_string(k);
                    return l + " ]";
                });
                // Where the user left the list, to the pixel (a wheel may
                // leave a line half shown): kept while the dialog's first
                // visible item is still the one shown there.
                const int pixels = b->position();
                const bool there = !fresh && b->size() > 0 && b->topline() == c.top;
                if (items) {
                    b->clear();
                    for (const auto& item : c.items) b->add(item.c_str());
                } else {
                    b->deselect();
                }
                for (size_t k = 0; k < c.selected.size(); ++k)
                    if (c.selected[k]) b->select(static_cast<int>(k + 1));
                // The list stays where the user left it (a refill moves
                // FLTK's list to its first line); the names below a pick
                // move up into its line, at the list's end too.
                if ((items || scrolled) && b->size() > 0) {
                    if (there)
                        b->position(pixels);
                    else
                        b->topline(std::clamp(c.top, 1, b->size()));
                }
                break;
            }
            default:
                // Labels, buttons and group captions come here; their text is the widget's label,
                // which FLTK copies.
                if (!fresh && c.text == s.text) break;
                w->copy_label(c.text.c_str());
                // A group's frame draws no background of its own: the
                // window draws its place afresh, or the old caption would
                // stay under the new one until the window is drawn whole.
                if (!fresh && c.layout.kind == ControlKind::Group && w->window() != nullptr)
                    w->window()->damage(FL_DAMAGE_ALL, w->x(), w->y(), w->w(), w->h());
                break;
        }
        // From here on the widget counts as showing these values, and the next pass compares
        // against them.
        was->second = c;
    }
}

}  // namespace

void FltkWindow::openDialog(Dialog& dialog) {
    trace([&] { return "open dialog '" + dialog.caption() + "'"; });
    // Belongs to the open dialog until closeDialog() deletes it; the other methods find it through
    // backendData.
    auto* d = new DialogWidgets();
    dialog.backendData = d;
    call([&] {
        d->window = new Fl_Double_Window(std::max(dialog.width(), 50), std::max(dialog.height(), 30));
        d->window->copy_label(dialog.caption().c_str());
        for (const auto& c : dialog.controls()) {
            const auto& l = c.layout;
            Fl_Widget* w = nullptr;
            switch (l.kind) {
                case ControlKind::Label:
                    w = new Fl_Box(l.x, l.y, l.width, l.height);
                    w->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
                    break;
                case ControlKind::Group:
                    w = new Fl_Box(FL_ENGRAVED_FRAME, l.x, l.y, l.width, l.height, nullptr);
                    w->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
                    break;
                case ControlKind::Edit:
                    w = new LeavingInput(l.x, l.y, l.width, l.height);
                    w->when(FL_WHEN_CHANGED);
                    break;
                case ControlKind::Button:
                    w = new Fl_Button(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::DefaultButton:
                    w = new Fl_Return_Button(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::CheckBox:
                    w = new Fl_Check_Button(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::Radio:
                    w = new Fl_Round_Button(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::List:
                    w = new Fl_Hold_Browser(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::MultiList:
                    w = new Fl_Multi_Browser(l.x, l.y, l.width, l.height);
                    break;
                case ControlKind::Combo:
                    w = new Fl_Input_Choice(l.x, l.y, l.width, l.height);
                    w->when(FL_WHEN_CHANGED);
                    break;
            }
            // The text of these four kinds is a value inside the widget, put in by showValues().
            // As a label it would be drawn beside the widget.
            if (l.kind != ControlKind::Edit && l.kind != ControlKind::Combo && l.kind != ControlKind::List &&
                l.kind != ControlKind::MultiList)
                w->copy_label(c.text.c_str());
            if (dialog.fixedPitch(l.id)) {
                if (l.kind == ControlKind::Label) w->labelfont(FL_COURIER);
                if (auto* list = dynamic_cast<Fl_Browser*>(w)) list->textfont(FL_COURIER);
            }
            // Labels and frames report nothing, so they get no tag and no callback.
            if (l.kind != ControlKind::Label && l.kind != ControlKind::Group) {
                d->tags.push_back(WidgetTag{d, l.id, l.kind});
                w->callback(dialogWidgetChanged, &d->tags.back());
            }
            d->controls[l.id] = w;
        }
        d->window->end();
        d->window->callback(dialogClosed, d);
        d->window->set_modal();
        // Fills every widget before the window appears, as no value has been recorded yet; 0 is
        // passed to skip no control.
        showValues(dialog, *d, 0);
        d->window->show();
    });
    // Made known only now that the window is complete, so interrupt() never meets a half-built
    // one.
    std::lock_guard lock(dialogMutex_);
    dialog_ = d;
}

bool FltkWindow::nextDialogAction(Dialog& dialog) {
    auto* d = static_cast<DialogWidgets*>(dialog.backendData);
    Dialog::Action a;
    {
        std::unique_lock lock(d->mutex);
        for (;;) {
            {
                // Tested before the queue on every pass, so actions still waiting when the window
                // is closed are not applied.
                std::lock_guard events(eventsMutex_);
                if (closed_) return false;
            }
            if (!d->actions.empty()) break;
            // The mutex is free during the wait, so pushAction() can add. Every wake-up starts
            // again with both tests, which also covers a wake-up without cause.
            d->cv.wait(lock);
        }
        a = d->actions.front();
        d->actions.pop_front();
    }
    stageReached(DialogStage::Taken, a);
    // Comes before userAction(), whose callback may already have values shown and compared with
    // this record.
    userShown(*d, a);
    // Only a text action protects its own field. The user may have typed on since, and writing the
    // older text back would take those letters away.
    d->lastSource = a.kind == Dialog::Action::Text ? a.control : 0;
    dialog.userAction(a);
    // What the action changed in other controls (radio buttons, say).
    dialogChanged(dialog);
    // Reset only after the showing above, which still has to leave the field alone.
    d->lastSource = 0;
    stageReached(DialogStage::Shown, a);
    return true;
}

void FltkWindow::dialogChanged(Dialog& dialog) {
    // Does nothing for a dialog that is not open. Otherwise the caller waits until the widgets
    // show the values, which keeps the dialog from changing while they are read.
    auto* d = static_cast<DialogWidgets*>(dialog.backendData);
    if (d == nullptr || d->window == nullptr) return;
    call([&] { showValues(dialog, *d, d->lastSource); });
}

void FltkWindow::closeDialog(Dialog& dialog) {
    auto* d = static_cast<DialogWidgets*>(dialog.backendData);
    if (d == nullptr) return;
    trace([&] { return "close dialog '" + dialog.caption() + "' (" + std::to_string(d->actions.size()) + " actions left)"; });
    {
        // Taken back before anything is destroyed, so that interrupt() does not reach for a dialog
        // that is going.
        std::lock_guard lock(dialogMutex_);
        dialog_ = nullptr;
    }
    call([&] {
        d->window->hide();
        // FLTK puts the deletion off until it is back in its event loop, so the window does not
        // vanish under an event still being handled. Actions not yet taken go with the queue
        // below.
        Fl::delete_widget(d->window);
    });
    delete d;
    dialog.backendData = nullptr;
}

void chooserLabels(const FileRequest& request) {
    // FLTK's own words, kept for a request without words of its own; the
    // chooser reads the labels while it is shown, so the words stay here.
    static const char* const ownName = Fl_File_Chooser::filename_label;
    // Both pointers are set once, at the first call, before the assignments below replace FLTK's
    // words; later calls still find the original ones.
    static const char* const ownType = Fl_File_Chooser::show_label;
    static std::string name, type;
    name = request.nameLabel;
    type = request.typeLabel;
    Fl_File_Chooser::filename_label = name.empty() ? ownName : name.c_str();
    Fl_File_Chooser::show_label = type.empty() ? ownType : type.c_str();
}

bool displayAvailable() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    // The variable alone does not prove that a server answers, so a connection is really opened
    // and closed again.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

bool windowShown() {
    return g_shown;
}

// The connection to the X server lost: the program ends at once. The
// program's thread still runs and uses the window's state, so the state
// must not be torn down under it by the exit handlers of an ordinary exit.
static int connectionLost(Display*) {
    // Written straight to the descriptor, without the buffers of the C library, which _Exit()
    // would not flush. The closing zero of the text is left out.
    static const char text[] = "X I/O error: the connection to the display was lost\n";
    (void)!write(2, text, sizeof text - 1);
    std::_Exit(1);
}

std::vector<std::string> cutDialogLabels() {
    return g_window == nullptr ? std::vector<std::string>{} : g_window->cutLabels();
}

void setDialogStageHook(std::function<void(DialogStage, const Dialog::Action&)> hook) {
    // An empty function takes the hook away. A call already under way still uses the copy that
    // stageReached() made.
    std::lock_guard lock(g_hookMutex);
    g_stageHook = std::move(hook);
}

int runInWindow(const std::function<int()>& program) {
    WindowTrace::threadName = "window";
    // Without a trace FLTK keeps its own dispatch, and events take no detour.
    if (WindowTrace::get().on()) Fl::event_dispatch(traceDispatch);
    // Switches on FLTK's support for several threads, which Fl::awake() needs; it has to happen
    // before the program's thread starts.
    Fl::lock();
    Fl::visual(FL_RGB);
    auto window = std::make_unique<FltkWindow>();
    // Set after the display has been opened, because FLTK installs a handler of its own when it
    // opens it.
    XSetIOErrorHandler(connectionLost);
    g_window = window.get();
    // Both back ends are in place before the thread starts, so the program finds them from its
    // first call.
    PLATFORM::install(static_cast<PLATFORM::Backend*>(window.get()));
    SCREEN::install(static_cast<SCREEN::Backend*>(window.get()));
    g_shown = true;
    int result = 0;
    std::thread worker([&] {
        WindowTrace::threadName = "program";
        result = program();
        // The last use of the window in this thread; it ends the loop below.
        window->programEnded();
    });
    while (!window->ended()) Fl::wait(0.5);
    // The result is read only after this, when the thread can no longer write it.
    worker.join();
    g_shown = false;
    // The back ends are taken away before the window is destroyed, so that no later call can reach
    // it.
    SCREEN::install(nullptr);
    PLATFORM::install(nullptr);
    g_window = nullptr;
    window.reset();
    Fl::flush();
    Fl::event_dispatch(nullptr);
    Fl::unlock();
    return result;
}

}  // namespace PLATFORM
