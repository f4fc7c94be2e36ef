// Two people meet for the first time: two windows of the real program, each with a data folder of its
// own, on one local relay that keeps accounts. Driven over AT-SPI as a screen reader user would, with
// screenshots of both windows in the build folder under "first_conversation/".

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "launcher/tests/desk_driver.h"
#include "launcher/tests/test_relay.h"

// Xlib's macros (None, Bool, Status) would break the headers above: they come last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

namespace fs = std::filesystem;
using desk_driver::Program;
using desk_driver::Relay;
using namespace std::chrono_literals;

const fs::path kShots = fs::path(ZELKO_BINARY_DIR) / "first_conversation";

// What a field holds: fields carry their text as their value.
std::string valueOf(AtspiAccessible* a) {
  AtspiValue* value = atspi_accessible_get_value_iface(a);
  if (!value) return {};
  std::string out = desk_driver::take(atspi_value_get_text(value, nullptr));
  g_object_unref(value);
  return out;
}

// The program's shown top windows on the X display are raised and take the keyboard, as a click on a
// window's title does: without a window manager the two windows lie one over the other.
bool bringForward(const Program& program) {
  static const bool opened = gdk_init_check(nullptr, nullptr);
  if (!opened) return false;
  Display* display = gdk_x11_get_default_xdisplay();
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  if (pidAtom == None) return false;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &left, &data) == Success &&
        data && items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == program.pid()) {
      XRaiseWindow(display, children[i]);
      XSetInputFocus(display, children[i], RevertToParent, CurrentTime);
      found = true;
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  XSync(display, False);
  return found;
}

// A node of the role whose name begins with the words.
std::function<bool(AtspiAccessible*)> startsWith(AtspiRole role, const std::string& words) {
  return [role, words](AtspiAccessible* a) {
    return atspi_accessible_get_role(a, nullptr) == role && desk_driver::nameOf(a).rfind(words, 0) == 0;
  };
}

// A button (a row of a list) with a label of these words right below it.
std::function<bool(AtspiAccessible*)> rowWith(const std::string& words) {
  return [words](AtspiAccessible* a) {
    if (atspi_accessible_get_role(a, nullptr) != ATSPI_ROLE_PUSH_BUTTON) return false;
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    bool found = false;
    for (gint i = 0; i < n && !found; ++i) {
      AtspiAccessible* c = atspi_accessible_get_child_at_index(a, i, nullptr);
      if (!c) continue;
      found = desk_driver::nameOf(c) == words;
      g_object_unref(c);
    }
    return found;
  };
}

std::string roleOf(AtspiAccessible* a) {
  return desk_driver::take(atspi_accessible_get_role_name(a, nullptr));
}

// The tree below a node, one line a node, for the failure messages.
void dumpInto(std::ostringstream& out, AtspiAccessible* node, int depth) {
  out << std::string(depth * 2, ' ') << roleOf(node) << " '" << desk_driver::nameOf(node) << "'";
  const std::string text = desk_driver::textOf(node);
  if (!text.empty() && text != desk_driver::nameOf(node)) out << " text='" << text << "'";
  if (atspi_accessible_get_role(node, nullptr) == ATSPI_ROLE_ENTRY) out << " value='" << valueOf(node) << "'";
  if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
    const gint n = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < n; ++i)
      out << " [" << desk_driver::take(atspi_action_get_action_name(action, i, nullptr)) << "]";
    g_object_unref(action);
  }
  out << "\n";
  gint n = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < n && depth < 60; ++i) {
    AtspiAccessible* c = atspi_accessible_get_child_at_index(node, i, nullptr);
    if (!c) continue;
    dumpInto(out, c, depth + 1);
    g_object_unref(c);
  }
}

std::string dump(Program& program) {
  std::ostringstream out;
  if (AtspiAccessible* app = program.app()) {
    atspi_accessible_clear_cache(app);
    dumpInto(out, app, 0);
  }
  return out.str();
}

class FirstConversation : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-first-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(kShots);
    relay_ = std::make_unique<Relay>(dir_ / "relay");
    ASSERT_TRUE(relay_->listening());
    session_ = std::make_unique<desk_driver::Session>(dir_ / "home");
    ASSERT_TRUE(session_->ready());
  }
  void TearDown() override {
    for (auto* program : {&a_, &b_})
      if (*program) end(**program);
    a_.reset();
    b_.reset();
    session_.reset();
    relay_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Asks the program to end as closing it does, and ends it outright when it has not within 5 s.
  static void end(Program& program) {
    const pid_t pid = static_cast<pid_t>(program.pid());
    if (pid > 0 && program.running()) {
      kill(pid, SIGTERM);
      const auto until = std::chrono::steady_clock::now() + 5s;
      while (!ended(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
      if (!ended(pid)) kill(pid, SIGKILL);
    }
    program.stop();
  }
  // Gone, or a zombie waiting to be reaped.
  static bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
  }

  std::unique_ptr<Program> start(const std::string& who) {
    return std::make_unique<Program>(*session_, ZELKO_DESKTOP_PROGRAM, dir_ / who,
                                     std::map<std::string, std::string>{{"ZELKO_HOME_HUB", relay_->url()}});
  }
  void shoot(Program& program, const std::string& name) {
    bringForward(program);
    pause(300ms);
    AtspiAccessible* frame = program.shownFrame();
    desk_driver::screenshot(kShots / (name + ".png"), frame);
    if (frame) g_object_unref(frame);
    std::ofstream(kShots / (name + ".txt")) << dump(program);
  }

  // The first node of the program that passes `test`, waited for; the tree goes into the failure.
  AtspiAccessible* waitFor(Program& program, const std::function<bool(AtspiAccessible*)>& test,
                           std::chrono::milliseconds limit = 20s) {
    return Program::poll([&] { return program.find(test); }, limit);
  }
  AtspiAccessible* waitText(Program& program, const std::string& words,
                            std::chrono::milliseconds limit = 20s) {
    return waitFor(program, Program::withText(words), limit);
  }
  // Clicks into the field and types, as a person does.
  bool fill(Program& program, AtspiAccessible* field, const std::string& text) {
    bringForward(program);
    pause(100ms);
    if (!field || !Program::click(field)) return false;
    Program::poll([] { return nullptr; }, 200ms);
    Program::type(text);
    // A field may stand for a new node once it holds text: any field of the window holding it will do.
    return Program::poll(
               [&] {
                 return program.find([&](AtspiAccessible* a) {
                   return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_ENTRY && valueOf(a) == text;
                 });
               },
               5s) != nullptr;
  }
  // Types into the conversation's composer and checks that it holds the words, as a screen reader reads
  // them, and that its send button shows.
  void write(Program& program, AtspiAccessible* composer, const std::string& text, const std::string& shot) {
    bringForward(program);
    pause(100ms);
    ASSERT_TRUE(composer && Program::click(composer));
    pause(200ms);
    Program::type(text);
    const bool holds = Program::poll(
                           [&] {
                             return program.find([&](AtspiAccessible* a) {
                               return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_ENTRY &&
                                      desk_driver::textOf(a) == text;
                             });
                           },
                           5s) != nullptr;
    const bool ready = waitFor(program, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Send"), 5s) != nullptr;
    shoot(program, shot);
    ASSERT_TRUE(holds) << dump(program);
    ASSERT_TRUE(ready) << dump(program);
  }
  static constexpr int kEscape = 0xff1b, kReturn = 0xff0d;
  // A key pressed in the program's window.
  static void key(Program& program, int keysym) {
    bringForward(program);
    atspi_generate_keyboard_event(keysym, nullptr, ATSPI_KEY_SYM, nullptr);
    pause(200ms);
  }
  // The last node of a role in the window's tree order.
  static AtspiAccessible* lastOf(Program& program, AtspiRole role) {
    AtspiAccessible* last = nullptr;
    program.find([&](AtspiAccessible* a) {
      if (atspi_accessible_get_role(a, nullptr) == role) {
        if (last) g_object_unref(last);
        last = ATSPI_ACCESSIBLE(g_object_ref(a));
      }
      return false;
    });
    return last;
  }
  static void pause(std::chrono::milliseconds time) {
    Program::poll([] { return nullptr; }, time);
  }

  // Through the welcome: the username typed and claimed, the account made, then the main window.
  void welcome(Program& program, const std::string& name, const std::string& shot) {
    ASSERT_NE(Program::poll([&] { return program.shownFrame(); }, 30s), nullptr);
    AtspiAccessible* username = waitFor(program, Program::withRole(ATSPI_ROLE_ENTRY, "Username"));
    ASSERT_NE(username, nullptr) << dump(program);
    // "Continue" stands once the relay's directory has answered.
    ASSERT_NE(waitFor(program, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Continue")), nullptr)
        << dump(program);
    const bool filled = fill(program, username, name);
    shoot(program, shot + "-01-username");
    ASSERT_TRUE(filled) << dump(program);
    ASSERT_TRUE(Program::press(program.find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Continue"))));
    // The new account's recovery words, written down.
    AtspiAccessible* written =
        waitFor(program, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "I've written them down"));
    shoot(program, shot + "-02-words");
    ASSERT_NE(written, nullptr) << dump(program);
    ASSERT_TRUE(Program::press(written));
    const bool home = waitFor(program, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Contacts"), 20s) != nullptr;
    shoot(program, shot + "-03-home");
    ASSERT_TRUE(home) << dump(program);
  }

  fs::path dir_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<desk_driver::Session> session_;
  std::unique_ptr<Program> a_, b_;
};

TEST_F(FirstConversation, TwoAccountsMeetByUsernameAndTalk) {
  a_ = start("a");
  b_ = start("b");
  welcome(*a_, "anna", "a");
  welcome(*b_, "bruno", "b");

  // Anna looks Bruno up by his username and asks him to be friends.
  AtspiAccessible* contacts = waitFor(*a_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Contacts"));
  ASSERT_NE(contacts, nullptr) << dump(*a_);
  ASSERT_TRUE(Program::press(contacts));
  AtspiAccessible* add = waitFor(*a_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Add a friend"));
  shoot(*a_, "a-03-contacts");
  ASSERT_NE(add, nullptr) << dump(*a_);
  ASSERT_TRUE(Program::press(add));
  // The drawer's search field, by the name a screen reader hears.
  AtspiAccessible* search = waitFor(*a_, Program::withRole(ATSPI_ROLE_ENTRY, "Search by @username"), 5s);
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(fill(*a_, search, "bruno")) << dump(*a_);
  ASSERT_NE(waitText(*a_, "On Corvel"), nullptr) << dump(*a_);
  AtspiAccessible* ask = waitFor(*a_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Add"));
  shoot(*a_, "a-04-found");
  ASSERT_NE(ask, nullptr) << dump(*a_);
  ASSERT_TRUE(Program::press(ask));
  const bool sent = waitText(*a_, "Friend request sent") != nullptr;
  shoot(*a_, "a-05-asked");
  ASSERT_TRUE(sent) << dump(*a_);
  key(*a_, kEscape);

  // Bruno finds the request among his contacts and accepts it.
  AtspiAccessible* hisContacts = waitFor(*b_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Contacts"));
  ASSERT_NE(hisContacts, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(hisContacts));
  AtspiAccessible* accept = waitFor(*b_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Accept"));
  shoot(*b_, "b-03-request");
  ASSERT_NE(accept, nullptr) << dump(*b_);
  ASSERT_NE(waitText(*b_, "anna"), nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(accept));
  const bool hisFriend = waitFor(*b_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "anna, Corvel")) != nullptr;
  shoot(*b_, "b-04-friends");
  ASSERT_TRUE(hisFriend) << dump(*b_);
  // Anna hears the answer: Bruno stands among her friends.
  const bool herFriend =
      waitFor(*a_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "bruno, Corvel"), 30s) != nullptr;
  shoot(*a_, "a-06-friends");
  ASSERT_TRUE(herFriend) << dump(*a_);

  // Anna opens the conversation with Bruno and writes with markup.
  ASSERT_TRUE(Program::press(a_->find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "bruno, Corvel"))));
  AtspiAccessible* composer = waitFor(*a_, Program::withRole(ATSPI_ROLE_ENTRY, "Encrypted message"));
  ASSERT_NE(composer, nullptr) << dump(*a_);
  write(*a_, composer, "Hello **Bruno**, welcome!", "a-07-writing");
  key(*a_, kReturn);
  const bool delivered = waitFor(*a_, startsWith(ATSPI_ROLE_LIST_ITEM, "You, Delivered"), 20s) != nullptr;
  shoot(*a_, "a-07-sent");
  ASSERT_TRUE(delivered) << dump(*a_);

  // Bruno's list shows Anna's conversation with her words, their markup dropped.
  const bool arrived = waitText(*b_, "Hello Bruno, welcome!", 20s) != nullptr;
  shoot(*b_, "b-05-received");
  ASSERT_TRUE(arrived) << dump(*b_);

  // Bruno opens it and answers her message with a reply and a reaction.
  AtspiAccessible* row = waitFor(*b_, rowWith("anna"));
  ASSERT_NE(row, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(row));
  AtspiAccessible* hers = waitFor(*b_, startsWith(ATSPI_ROLE_LIST_ITEM, "anna, "));
  shoot(*b_, "b-06-thread");
  ASSERT_NE(hers, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(hers));
  AtspiAccessible* thumbs = waitFor(*b_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "React 👍"), 5s);
  shoot(*b_, "b-07-menu");
  ASSERT_NE(thumbs, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(thumbs));
  pause(1s);
  hers = waitFor(*b_, startsWith(ATSPI_ROLE_LIST_ITEM, "anna, "));
  ASSERT_NE(hers, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(hers));
  AtspiAccessible* reply = waitFor(*b_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "Reply"), 5s);
  ASSERT_NE(reply, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(reply));
  AtspiAccessible* answer = waitFor(*b_, Program::withRole(ATSPI_ROLE_ENTRY, "Encrypted message"));
  ASSERT_NE(answer, nullptr) << dump(*b_);
  write(*b_, answer, "Thanks, _Anna_!", "b-08-writing");
  key(*b_, kReturn);
  const bool answered = waitFor(*b_, startsWith(ATSPI_ROLE_LIST_ITEM, "You, Delivered"), 20s) != nullptr;
  const bool reacted = b_->find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "👍 1, yours")) != nullptr;
  shoot(*b_, "b-08-replied");
  ASSERT_TRUE(answered) << dump(*b_);
  EXPECT_TRUE(reacted) << dump(*b_);

  // Anna sees his reply under her quoted words, and his reaction on her message (a chip reads its emoji and
  // count; who gave it shows on hover).
  const bool replyShown =
      waitFor(
          *a_,
          [](AtspiAccessible* a) {
            const std::string name = desk_driver::nameOf(a);
            return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_LIST_ITEM &&
                   name.rfind("bruno, ", 0) == 0 &&
                   name.find("> Hello **Bruno**, welcome!\nThanks, _Anna_!") != std::string::npos;
          },
          20s) != nullptr;
  const bool reactionShown = waitFor(*a_, Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "👍 1"), 20s) != nullptr;
  shoot(*a_, "a-08-answer");
  EXPECT_TRUE(replyShown) << dump(*a_);
  EXPECT_TRUE(reactionShown) << dump(*a_);
  // Her list shows his last words without their markup.
  EXPECT_NE(waitText(*a_, "Thanks, Anna!", 5s), nullptr) << dump(*a_);
  // Bruno read her message on opening it: his list counts nothing unread. Read marks travel only between
  // one's own devices, so Anna's side says "Delivered", never "Read".
  EXPECT_EQ(b_->find(Program::withText("Mark all read · 1")), nullptr) << dump(*b_);
  EXPECT_NE(a_->find(startsWith(ATSPI_ROLE_LIST_ITEM, "You, Delivered")), nullptr) << dump(*a_);

  // Bruno closes the app and opens it again: the conversation is still there, whole.
  end(*b_);
  b_ = start("b");
  ASSERT_NE(Program::poll([&] { return b_->shownFrame(); }, 30s), nullptr);
  AtspiAccessible* again = waitFor(*b_, rowWith("anna"), 30s);
  shoot(*b_, "b-09-reopened");
  ASSERT_NE(again, nullptr) << dump(*b_);
  ASSERT_TRUE(Program::press(again));
  const bool history = waitFor(*b_, startsWith(ATSPI_ROLE_LIST_ITEM, "anna, "), 20s) != nullptr &&
                       waitFor(*b_, startsWith(ATSPI_ROLE_LIST_ITEM, "You, Delivered"), 5s) != nullptr &&
                       b_->find(Program::withRole(ATSPI_ROLE_PUSH_BUTTON, "👍 1, yours")) != nullptr;
  shoot(*b_, "b-10-history");
  EXPECT_TRUE(history) << dump(*b_);

  // The friendship carries on across the restart: Anna writes again and the reopened app takes it.
  AtspiAccessible* hersAgain = waitFor(*a_, Program::withRole(ATSPI_ROLE_ENTRY, "Encrypted message"));
  ASSERT_NE(hersAgain, nullptr) << dump(*a_);
  write(*a_, hersAgain, "See you ~~soon~~ now", "a-09-writing");
  key(*a_, kReturn);
  const bool carried = waitFor(
                           *b_,
                           [](AtspiAccessible* a) {
                             const std::string name = desk_driver::nameOf(a);
                             return atspi_accessible_get_role(a, nullptr) == ATSPI_ROLE_LIST_ITEM &&
                                    name.rfind("anna, ", 0) == 0 &&
                                    name.find("See you ~~soon~~ now") != std::string::npos;
                           },
                           30s) != nullptr;
  shoot(*b_, "b-11-after-restart");
  shoot(*a_, "a-09-after-restart");
  EXPECT_TRUE(carried) << dump(*b_);
}

}  // namespace
