// The program started with -sl on a real X server (`make screens`, under xvfb-run): its only window
// is the sessions manager over the stored sessions, and closing that window the way a window
// manager does (WM_DELETE_WINDOW) ends the program with code 0. Without an X server it is skipped.
#include "tests/reports/StoredSessions.h"
#include "tests/shell/ProgramHome.h"
#include "tests/support/Screenshots.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sv::test {
namespace {

#if defined(SV_PROGRAM)

// The few requests a window manager makes that the test needs, on a connection of its own.
class XClient {
public:
    // xcb_connect returns an object even when it fails, so the error has to be asked for before
    // the setup is read. On failure root_ stays XCB_NONE, and that is what Connected reports. The
    // null arguments take the server from DISPLAY, and the root is that of the first screen.
    XClient() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_) == 0) {
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        }
    }
    // A connection that failed must be disconnected too, so there is no check here.
    ~XClient() { xcb_disconnect(connection_); }
    // A copy would disconnect the same connection a second time.
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Connected() const { return root_ != XCB_NONE; }

    // The first viewable window below the root with the title; XCB_NONE when there is none yet.
    xcb_window_t FindViewable(const std::string& title) { return FindBelow(root_, title); }

    // What a window manager sends when the user closes a window.
    void SendDeleteWindow(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Format 32 makes the server read the data as 32-bit values: the protocol atom first, then
        // the time.
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, here the started program.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // Requests are only buffered, and none that waits for a reply follows. Without the flush
        // the event could stay here while the test waits for the program to end.
        xcb_flush(connection_);
    }

private:
    // xcb allocates replies with malloc and leaves them to the caller, so they are released with
    // free, not delete.
    template <typename Reply>
    using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

    // The 0 for only_if_exists creates an unknown name, so XCB_NONE comes back only when the
    // request itself fails.
    xcb_atom_t Atom(const char* name) {
        const Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    // The length counts 32-bit units: 256 of them read at most 1024 bytes, and a longer value is
    // cut there.
    std::string Property(xcb_window_t window, xcb_atom_t property) {
        const Owned<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr),
            &std::free);
        // A property that is not set answers with format 0 and so reads as empty, as do values of
        // 16-bit or 32-bit items.
        if (!reply || reply->format != 8) return {};
        // The value has no terminating zero, so its length is passed along. With format 8 that
        // length is in bytes.
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    }

    std::string Title(xcb_window_t window) {
        // The UTF-8 title is preferred; the older WM_NAME is asked for only when it is missing or
        // empty.
        const std::string utf8 = Property(window, Atom("_NET_WM_NAME"));
        return utf8.empty() ? Property(window, XCB_ATOM_WM_NAME) : utf8;
    }

    // Viewable means that the window and all its ancestors are mapped. A window destroyed
    // meanwhile gives no reply and counts as not viewable.
    bool Viewable(xcb_window_t window) {
        const Owned<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr),
            &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Searches depth first, because a window manager may put the program's window inside a frame
    // of its own, so it need not be a direct child of the root.
    xcb_window_t FindBelow(xcb_window_t parent, const std::string& title) {
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr), &std::free);
        // A window can vanish between being listed and being queried; its branch is then skipped
        // and the search goes on with the siblings.
        if (!tree) return XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree.get()));
        for (xcb_window_t child : list) {
            if (Title(child) == title && Viewable(child)) return child;
            if (const xcb_window_t found = FindBelow(child, title); found != XCB_NONE) return found;
        }
        return XCB_NONE;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
};

// Two minutes, given separately to the start, to the wait for the window and to the end.
constexpr int kSafetyLimitMs = 120000;  // only against a hang: the program shows and ends far sooner

TEST(ScreensSessionsListStartTest, TheManagerIsTheWholeProgramAndClosingItEndsTheProgram) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs an X server: run under xvfb-run (make screens)";
    }
    ProgramHome home;
    const std::string sessions = home.File("data/Koreth/Sortivo/Sessions");
    struct Stored {
        const char* id;
        int inputFiles;
    };
    for (const Stored& stored : {Stored{"2026-12-13_08-00-00", 12}, Stored{"2026-12-14_10-00-00", 3},
                                 Stored{"2026-12-15_09-30-00", 1}}) {
        StoredSession session;
        session.sessionId = stored.id;
        session.inputFiles = stored.inputFiles;
        WriteStoredSession(sessions, session);
    }

    QProcess program;
    QProcessEnvironment environment = home.Environment();
    // The program must open on the same server as the test, or neither XClient nor the grab below
    // could see its window.
    environment.insert("DISPLAY", qEnvironmentVariable("DISPLAY"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(environment);
    program.start(SV_PROGRAM, {"-sl"});
    ASSERT_TRUE(program.waitForStarted(kSafetyLimitMs));
    // Ends a program that is still running and returns its error output. It is streamed into
    // failure messages, so it runs only when a check fails.
    const auto stop = [&program] {
        program.kill();
        program.waitForFinished();
        return program.readAllStandardError().toStdString();
    };

    XClient x;
    ASSERT_TRUE(x.Connected()) << "cannot reach the X server of DISPLAY";
    // Until the window is mapped and drawn (a grab of one colour shows nothing drawn yet).
    const QDeadlineTimer limit(kSafetyLimitMs);
    xcb_window_t window = XCB_NONE;
    QImage shot;
    bool ended = false;
    // The 50 ms wait is both the pause between two looks at the server and the check for an early
    // end, so a program that crashes at start fails at once instead of using up the limit.
    while (!limit.hasExpired() && !(ended = program.waitForFinished(50))) {
        window = x.FindViewable("Sortivo Sessions Manager");
        if (window == XCB_NONE) continue;
        shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
        if (!shot.isNull() && !OneColour(shot)) break;
    }
    ASSERT_FALSE(ended) << "the program ended before its window showed: "
                        << program.readAllStandardError().toStdString();
    ASSERT_NE(window, XCB_NONE) << "no window \"Sortivo Sessions Manager\" was mapped: " << stop();
    EXPECT_TRUE(SaveScreenshot(shot, "sessions-list-start"));

    x.SendDeleteWindow(window);
    if (!program.waitForFinished(kSafetyLimitMs)) FAIL() << "the program did not end when its window closed: " << stop();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

#endif

}  // namespace
}  // namespace sv::test
