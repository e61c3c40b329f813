// The settings window built from the real skin, headless, with its check thread
// asking an update service of this test on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include "platform/message_loop.h"
#include "platform/registered_messages.h"
#include "tests/platform/temp_folder.h"
#include "tests/update/local_http_server.h"
#include "ui/combo_ui.h"
#include "ui/control_factory.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"
#include "update/set_wnd.h"
#include "update/update_info_list_item_ui.h"
#include "update/update_time_config.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::RefusingPort;
using testing::TempFolder;

// The main window's part: it switches the language when the settings window asks and
// tells the settings window afterwards, and records what it was sent.
class OwnerWindow : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "OwnerWnd"; }
    // The skin is inline XML, so the owner does not depend on the skin folder.
    std::string GetSkinFile() const override { return R"(<Window size="1000,640"><VerticalLayout/></Window>)"; }
    // handled stays false so default processing still runs. For a language change, wParam 0 loads
    // the Chinese file and anything else the English one, then the settings window is told
    // synchronously, so it has reloaded its text by the time the owner returns.
    LRESULT HandleCustomMessage(const WindowMessage& msg, bool& handled) override {
        handled = false;
        if (msg.message == CSetWnd::WM_CLEAR_UPDATE_MARK) ++clear_marks;
        if (msg.message == CSetWnd::WM_LANGUAGE_CHANGED) {
            languages.push_back(static_cast<int>(msg.wParam));
            CResourceManager::GetInstance().LoadLanguage(msg.wParam == 0 ? "lan_cn.xml" : "lan_en.xml");
            if (settings) settings->SendMessage(CSetWnd::WM_LANGUAGE_CHANGED, 0, 0);
        }
        return 0;
    }
    // Not owned; Open points it at the current settings window so the language round trip reaches
    // it.
    CSetWnd* settings = nullptr;
    int clear_marks = 0;
    std::vector<int> languages;
};

class SetWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop must be in place before any window is created.
        CPaintManagerUI::SetMessageLoop(&loop_);
        CPaintManagerUI::SetResourcePath(std::string(LUMORA_SOURCE_DIR) + "/data/skin/");
        ASSERT_TRUE(RegisteredMessages::RegisterAll());
        // The program registers its control classes at start-up (the busy ring is one).
        for (auto& [name, create] : CControlFactory::CustomControlClasses())
            CControlFactory::GetInstance().RegistControl(name, create);
        // English is loaded before any window exists, matching the default language index 1 that
        // Open passes.
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage("lan_en.xml"));
        ASSERT_TRUE(owner_.Create(nullptr, "owner", WS_VISIBLE, 0, 0, 0, 1000, 640));
        // A plain HTTP server per test; being a member, it is stopped when the fixture is
        // destroyed, after TearDown has already destroyed the windows.
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        // The settings window is destroyed before its owner, then the loop is drained while it is
        // still installed so queued messages run before the shared state is reset.
        if (window_ && window_->IsWindow()) window_->DestroyWindow();
        window_.reset();
        owner_.DestroyWindow();
        loop_.RunUntilIdle();
        CPaintManagerUI::SetMessageLoop(nullptr);
        CPaintManagerUI::ResetShared();
        CResourceManager::GetInstance().Release();
    }

    // Serves the rows by application key: the version each one answers with.
    void Serve(std::map<std::string, std::string> answers) {
        // The map is copied into the handler. A row matches only when its key is followed by "&",
        // so a key that is a prefix of another cannot match the wrong row; e.g.
        // "app_key=ZELKO_1_HT_MS_1&..." gets the MS answer, and anything else gets a 404 HTML
        // page.
        server_.SetHandler([answers](const LocalHttpServer::Request& request) {
            for (const auto& [key, answer] : answers)
                if (request.body.starts_with("app_key=" + key + "&")) return LocalHttpServer::Reply{200, answer};
            return LocalHttpServer::Reply{404, "<html>no such product</html>"};
        });
    }

    // Each call replaces window_, so a reference returned earlier dangles after the next Open.
    // Language 1 is English, and the owner's pointer is updated so language changes come back to
    // this window.
    CSetWnd& Open(std::vector<CatalogueRow> rows, const std::string& url, int language = 1) {
        window_ = std::make_unique<CSetWnd>();
        EXPECT_TRUE(window_->Create(&owner_, "", CSetWnd::kStyle, CSetWnd::kExStyle, 0, 0, CSetWnd::kWidth,
                                    CSetWnd::kHeight));
        window_->SetOwner(&owner_, language);
        window_->SetCatalogueRows(std::move(rows));
        window_->SetLanguageTexts({"language_text_cn", "language_text_en"});
        window_->SetServiceUrl(url);
        window_->SetDataFolder(data_.Path());
        owner_.settings = window_.get();
        return *window_;
    }
    // Runs the loop until the check has ended.
    bool Checked() {
        // Both conditions are needed: the status must have left kChecking and the check thread
        // must have finished.
        return PumpUntil([&] { return window_->Status() != CSetWnd::kChecking && !window_->CheckRunning(); });
    }
    // A one-shot 30 s timer bounds the wait; done is evaluated again after the timer is killed, so
    // the result reports the condition, not the timeout, and the timer cannot fire after this
    // frame is gone.
    bool PumpUntil(const std::function<bool()>& done) {
        bool timed_out = false;
        const auto timer = loop_.NewTimerId();
        loop_.SetTimer(timer, 30s, MessageLoop::TimerMode::OneShot, [&] { timed_out = true; });
        loop_.RunUntil([&] { return timed_out || done(); });
        loop_.KillTimer(timer);
        return done();
    }
    // nth counts same-named controls in depth-first pre-order, e.g. 2 is the third; draining the
    // loop afterwards lets posted messages take effect before the test asserts.
    bool Click(const std::string& name, int nth = 0) {
        long long n = nth;
        CControlUI* control = Nth(window_->GetPaintManager().GetRoot(), name, n);
        std::string error;
        const bool done = control && control->PerformUserAction("click", {}, &error);
        loop_.RunUntilIdle();
        return done;
    }
    // n is shared through the recursion and decremented on each name match after it is compared,
    // so with n = 1 the first match is skipped and the second is returned.
    static CControlUI* Nth(CControlUI* root, const std::string& name, long long& n) {
        if (!root) return nullptr;
        if (root->GetName() == name && n-- == 0) return root;
        if (const CContainerUI* c = root->AsContainer())
            for (int i = 0; i < c->GetCount(); ++i)
                if (CControlUI* found = Nth(c->GetItemAt(i), name, n)) return found;
        return nullptr;
    }
    // A missing control records a failure but lets the test carry on with null.
    CControlUI* Control(const char* name) {
        CControlUI* control = window_->FindControl(name);
        if (!control) ADD_FAILURE() << "no control " << name;
        return control;
    }
    std::string Text(const char* name) { return Control(name) ? Control(name)->GetText() : std::string(); }
    bool Shown(const char* name) { return Control(name) && Control(name)->IsVisible(); }
    // The versions map by position onto the catalogue rows as mouse, keyboard, pad, application,
    // and a zero leaves that row out; e.g. Rows(0, 0x0104, 0, 102) gives the keyboard and
    // application rows.
    static std::vector<CatalogueRow> Rows(std::int32_t mouse, std::int32_t keyboard, std::int32_t pad, std::int32_t app) {
        std::vector<CatalogueRow> rows;
        auto all = DeviceCatalogue::Rows("1.02");
        const std::int32_t versions[] = {mouse, keyboard, pad, app};
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].version = versions[i];
            if (versions[i] != 0) rows.push_back(all[i]);
        }
        return rows;
    }

    // Declared first so it is destroyed last, after every window and the server.
    MessageLoop loop_;
    OwnerWindow owner_;
    LocalHttpServer server_;
    TempFolder data_;
    std::unique_ptr<CSetWnd> window_;
};

TEST_F(SetWndTest, RowsShowWhatTheServiceOffersAndConfirmedRowsShowWhereToGetThem) {
    // The pad is left out (version 0); MS answers the version already installed, while KB and AP
    // offer newer ones.
    Serve({{"ZELKO_1_HT_KB_2", R"({"name":"KB","version":"0105","version_name":"1.5","path":"https://h.invalid/kb"})"},
           {"ZELKO_1_HT_MS_1", R"({"name":"MS","version":"0102"})"},
           {"ZELKO_2_HT_AP_1", R"({"name":"AP","version":"103","version_name":"1.03","path":"https://h.invalid/ap"})"}});
    CSetWnd& window = Open(Rows(0x0102, 0x0104, 0, 102), server_.Url("/api/"));
    // While checking, the rows are listed with what is installed.
    ASSERT_TRUE(PumpUntil([&] { return window.RowCount() == 3; }));
    EXPECT_EQ(window.Row(2)->GetCurrentVersion(), "V1.02");
    EXPECT_EQ(window.Row(0)->GetCurrentVersion(), "V0102");
    ASSERT_TRUE(Checked());

    struct Expect {
        const char* name;
        int state;
        const char* current;
        const char* latest;
        bool checked;
    };
    // The offered rows end in state 1 and the current row in 7; only state 1 rows keep an enabled
    // check box. KB's latest is shown from "version", AP's from "version_name".
    const Expect rows[] = {
        {"MS", 7, "V0102", "", false},
        {"KB", 1, "V0104", "V0105", true},
        {"AP", 1, "V102", "1.03", true},
    };
    for (int k = 0; k < 3; ++k) {
        const CUpdateInfoListItemUI* row = window.Row(k);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetRowName(), rows[k].name);
        EXPECT_EQ(row->GetState(), rows[k].state) << rows[k].name;
        EXPECT_EQ(row->GetCurrentVersion(), rows[k].current) << rows[k].name;
        EXPECT_EQ(row->GetLatestVersion(), rows[k].latest) << rows[k].name;
        EXPECT_EQ(row->FindSubControl("updateRev")->GetVisibleFlag(), *rows[k].latest != '\0') << rows[k].name;
        EXPECT_EQ(row->IsChecked(), rows[k].checked) << rows[k].name;
        EXPECT_EQ(row->IsCheckEnabled(), rows[k].state == 1) << rows[k].name;
    }
    EXPECT_EQ(window.Row(1)->FindSubControl("update_status_text")->GetText(), "New version available");
    EXPECT_EQ(window.Row(1)->FindSubControl("check_name_select")->GetAttribute("textcolor"), "#FF0099FF");
    EXPECT_EQ(window.Row(0)->FindSubControl("check_name_select")->GetAttribute("disabledtextcolor"), "#FF666666");
    EXPECT_EQ(window.Status(), CSetWnd::kUpdatesAvailable);
    EXPECT_EQ(Text("Update_Status_text"), "New versions are available");
    EXPECT_FALSE(Shown("update_status_ring"));
    EXPECT_TRUE(Shown("update_status_image"));
    EXPECT_TRUE(Shown("update_fw_and_ap"));
    // A check that reached the service stores today's date.
    EXPECT_EQ(UpdateTimeConfig(data_.Path()).Read(), UpdateTimeConfig::Today());

    // Unchecking the application leaves the keyboard offered; unchecking both hides the button.
    ASSERT_TRUE(Click("check_name_select", 2));
    EXPECT_TRUE(Shown("update_fw_and_ap"));
    ASSERT_TRUE(Click("check_name_select", 1));
    EXPECT_FALSE(Shown("update_fw_and_ap"));
    // Only the keyboard is checked again, so the confirmation page lists KB alone, with its
    // version and download path.
    ASSERT_TRUE(Click("check_name_select", 1));
    ASSERT_TRUE(Click("update_fw_and_ap"));
    auto* tabs = dynamic_cast<CTabLayoutUI*>(window.FindControl("get_update_tab_layout"));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(Text("update_download_info"), "KB  V0105\nhttps://h.invalid/kb\n");

    // After confirming, the keyboard waits for a download and the still offered application row is
    // disabled while an update is pending.
    ASSERT_TRUE(Click("update_OK_btn"));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(window.Row(1)->GetState(), UpdateRowState::kDownloadWait);
    EXPECT_EQ(window.Row(1)->FindSubControl("update_status_text")->GetText(), "Get it from the address shown");
    EXPECT_FALSE(window.Row(1)->IsCheckEnabled());
    EXPECT_EQ(window.Row(2)->GetState(), UpdateRowState::kNeedUpdate);
    EXPECT_FALSE(window.Row(2)->IsCheckEnabled());
    EXPECT_FALSE(window.FindControl("update_fw_and_ap")->IsEnabled());

    // An outside installer reports on the confirmed row: progress, then done.
    const std::uint32_t installer = RegisteredMessages::UWM_UPDATE_STATE_MSG();
    // Here wParam 4 with lParam 42 moves the waiting row to kDownloading at 42%; below, 1 makes it
    // kUpToDate and 3 makes it kUpdateFailed.
    window.SendMessage(installer, 4, 42);
    EXPECT_EQ(window.Row(1)->GetState(), UpdateRowState::kDownloading);
    EXPECT_EQ(window.Row(1)->FindSubControl("update_progress_value")->GetText(), "42%");
    EXPECT_EQ(window.Status(), CSetWnd::kUpdating);
    window.SendMessage(installer, 1, 0);
    EXPECT_EQ(window.Row(1)->GetState(), UpdateRowState::kUpToDate);
    // Finishing promotes the latest version to current and clears the latest column.
    EXPECT_EQ(window.Row(1)->GetCurrentVersion(), "V0105");
    EXPECT_EQ(window.Row(1)->GetLatestVersion(), "");
    EXPECT_TRUE(window.Row(2)->IsCheckEnabled());  // the application is still offered
    EXPECT_EQ(window.Status(), CSetWnd::kUpdatesAvailable);

    // Confirmed rows never hold the window: it closes like any other time.
    ASSERT_TRUE(Click("check_name_select", 2));
    ASSERT_TRUE(Click("update_fw_and_ap"));
    ASSERT_TRUE(Click("update_OK_btn"));
    ASSERT_EQ(window.Row(2)->GetState(), UpdateRowState::kDownloadWait);
    window.SendMessage(installer, 3, 0);
    EXPECT_EQ(window.Row(2)->GetState(), UpdateRowState::kUpdateFailed);
    EXPECT_TRUE(window.Row(2)->IsCheckEnabled());
    ASSERT_TRUE(Click("closebtn"));
    EXPECT_FALSE(window.IsWindow());
    // One request per listed row; nothing is asked again after the first check.
    EXPECT_EQ(server_.Requests().size(), 3u);
}

TEST_F(SetWndTest, OverallStatusWhenRowsCannotBeAskedOrAreCurrent) {
    // Lives through all cases, so its port stays refused for the first case.
    RefusingPort refusing;
    struct Case {
        const char* what;
        std::vector<CatalogueRow> rows;
        bool reachable;
        int status;
        const char* text;
    };
    // Only the application is served; the keyboard's key gets the 404 page, which counts as
    // unreachable.
    Serve({{"ZELKO_2_HT_AP_1", R"({"name":"AP","version":"102"})"}});
    const Case cases[] = {
        {"every row unreachable", Rows(0x0102, 0x0104, 0, 102), false, CSetWnd::kServiceUnreachable,
         "The update service cannot be reached"},
        {"no row at all", {}, true, CSetWnd::kServiceUnreachable, "The update service cannot be reached"},
        // The keyboard's product is unknown to the service (an error page): unreachable,
        // the application is current: up to date, with the date of the previous check.
        {"some unreachable, none offered", Rows(0, 0x0104, 0, 102), true, CSetWnd::kUpToDate,
         "Everything is up to date. Last checked: 2024-5-7"},
    };
    for (const Case& c : cases) {
        // Rewritten each case because a check that reached the service overwrites it with today.
        ASSERT_TRUE(UpdateTimeConfig(data_.Path()).Write("2024-5-7"));
        // The owner persists across cases, so its count is compared with this baseline.
        const int marks = owner_.clear_marks;
        CSetWnd& window = Open(c.rows, c.reachable ? server_.Url("/api/") : refusing.Url("/api/"));
        ASSERT_TRUE(Checked()) << c.what;
        EXPECT_EQ(window.Status(), c.status) << c.what;
        EXPECT_EQ(Text("Update_Status_text"), c.text) << c.what;
        // The owner is asked to clear its update mark only when everything is up to date.
        EXPECT_EQ(owner_.clear_marks, marks + (c.status == CSetWnd::kUpToDate ? 1 : 0)) << c.what;
        // Holds the date read before the check, even when the check then stores today.
        EXPECT_EQ(window.LastCheckDate(), "2024-5-7") << c.what;
        // A check that never reached the service is no check: the stored date stays.
        const bool any_answer = c.reachable && !c.rows.empty();
        EXPECT_EQ(UpdateTimeConfig(data_.Path()).Read(), any_answer ? UpdateTimeConfig::Today() : "2024-5-7") << c.what;
        for (int k = 0; k < window.RowCount(); ++k) {
            // Even unreachable rows end as up to date with their check boxes disabled.
            EXPECT_EQ(window.Row(k)->GetState(), UpdateRowState::kUpToDate) << c.what;
            EXPECT_FALSE(window.Row(k)->IsCheckEnabled()) << c.what;
        }
        EXPECT_FALSE(Shown("update_fw_and_ap")) << c.what;
        // Destroyed here so the next Open starts from a closed window; TearDown checks IsWindow
        // before destroying again.
        window.DestroyWindow();
    }
}

TEST_F(SetWndTest, ChoosingALanguageAsksTheOwnerAndTheDateFollowsTheNewText) {
    Serve({{"ZELKO_2_HT_AP_1", R"({"name":"AP","version":"102"})"}});
    // The stored date appears in the status text once the check finds nothing to offer.
    ASSERT_TRUE(UpdateTimeConfig(data_.Path()).Write("2024-5-7"));
    CSetWnd& window = Open(Rows(0, 0, 0, 102), server_.Url("/api/"));
    ASSERT_TRUE(Checked());
    EXPECT_EQ(Text("Update_Status_text"), "Everything is up to date. Last checked: 2024-5-7");
    auto* combo = dynamic_cast<CComboUI*>(window.FindControl("Language_combox_info"));
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), "English");

    std::string error;
    // Selecting item 0 asks the owner with wParam 0; the owner loads the Chinese file and notifies
    // the window, and draining the loop completes the round trip.
    ASSERT_TRUE(combo->PerformUserAction("itemselect", "0", &error)) << error;
    loop_.RunUntilIdle();
    EXPECT_EQ(owner_.languages, std::vector<int>{0});
    EXPECT_EQ(window.LanguageIndex(), 0);
    EXPECT_EQ(Text("Update_Status_text"), "已是最新版本。上次检查：2024-5-7");
    EXPECT_EQ(Text("setwnd_title"), "设置");
    EXPECT_EQ(combo->GetText(), "简体中文");
}

TEST_F(SetWndTest, ClosingDuringAHungRequestStopsTheCheckAtOnce) {
    // Set before Open so the very first request is held unanswered.
    server_.Hang();
    CSetWnd& window = Open(Rows(0x0102, 0x0104, 0, 102), server_.Url("/api/"));
    loop_.RunUntilIdle();
    // Blocks the test thread, not the loop, for up to 30 s until the check thread's request has
    // been recorded.
    ASSERT_TRUE(server_.WaitForRequests(1));
    EXPECT_TRUE(window.CheckRunning());
    EXPECT_EQ(window.Status(), CSetWnd::kChecking);
    EXPECT_TRUE(Shown("update_status_ring"));
    EXPECT_EQ(Text("Update_Status_text"), "Looking for updates…");
    // The close returns while the server still holds the request; the server stays hung until the
    // fixture stops it.
    ASSERT_TRUE(Click("closebtn"));
    EXPECT_FALSE(window.IsWindow());
    EXPECT_FALSE(window.CheckRunning());
    EXPECT_EQ(server_.Requests().size(), 1u) << "the other rows are not asked after a close";
}

TEST_F(SetWndTest, WindowCommandsDpiAndTheHint) {
    // Every request would get a 404, but with no rows none is made.
    Serve({});
    CSetWnd& window = Open({}, server_.Url("/api/"));
    ASSERT_TRUE(Checked());
    // Pairs of asked and used DPI: 100 and 47 fall back to 96, while 144 and 192 are kept; the
    // width follows kWidth * used / 96, so 192 doubles it, and ending on 96 restores the base
    // size.
    const std::pair<int, int> dpis[] = {{100, 96}, {144, 144}, {144, 144}, {47, 96}, {192, 192}, {96, 96}};
    for (const auto& [asked, used] : dpis) {
        window.SetDpi(asked);
        EXPECT_EQ(window.GetDpi(), used) << asked;
        EXPECT_EQ(window.GetPaintManager().GetDPI(), used) << asked;
        EXPECT_EQ(window.GetWindowRect().Width(), CSetWnd::kWidth * used / 96) << asked;
    }
    EXPECT_TRUE(Shown("update_tishi_layout"));
    // Hiding the hint leaves the window height at kHeight.
    ASSERT_TRUE(Click("set_in_update_wnd_btn"));
    EXPECT_FALSE(Shown("update_tishi_layout"));
    EXPECT_EQ(window.GetWindowRect().Height(), CSetWnd::kHeight);

    // "maxbtn" is hidden in this skin (the window has a fixed size); the command still zooms.
    window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    // Zooming swaps the visible caption button from maxbtn to restorebtn.
    EXPECT_TRUE(window.IsZoomed());
    EXPECT_FALSE(window.FindControl("maxbtn")->GetVisibleFlag());
    EXPECT_TRUE(window.FindControl("restorebtn")->GetVisibleFlag());
    ASSERT_TRUE(Click("restorebtn"));
    EXPECT_FALSE(window.IsZoomed());
    EXPECT_TRUE(window.FindControl("maxbtn")->GetVisibleFlag());
    ASSERT_TRUE(Click("minbtn"));
    EXPECT_TRUE(window.IsIconic());

    // The desktop's close closes this window only; the owner and the loop go on.
    window.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    // Draining the loop lets the close finish before the window, owner and loop are checked.
    loop_.RunUntilIdle();
    EXPECT_FALSE(window.IsWindow());
    EXPECT_TRUE(owner_.IsWindow());
    EXPECT_FALSE(loop_.IsQuitting());
}

}  // namespace
}  // namespace lumora
