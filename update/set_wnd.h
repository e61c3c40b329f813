#pragma once
// The settings window: the language choice, and the update list that asks the update
// service, once per opening, whether newer software and firmware exist. Modal, owned by
// the main window, skin "setwnd.xml", class "SetWnd".
//
// Set-up by the opener, before the window starts: SetDpi, SetOwner, SetCatalogueRows
// (the rows with a current version), SetLanguageTexts, SetServiceUrl, SetDataFolder.
// On "windowinit" the window fills the language list, reads the date of the last
// check ("updatetime.config"), lists the rows and starts the check thread.
//
// Threads: the check thread ("update") only asks the service and posts each row's
// answer, then the end of the check, to this window; the UI thread does everything
// else. Closing the window stops the check at once (the request in flight is aborted)
// and joins the thread.
//
// This build installs nothing: an offered row shows where its new version is found,
// and the window can always be closed. An outside installer may still report its
// progress with UWM_UPDATE_STATE_MSG (forwarded by the main window); it acts on the
// first confirmed row.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/worker_thread.h"
#include "ui/window_impl_base.h"
#include "update/device_catalogue.h"
#include "update/update_info.h"

namespace lumora {

class CUpdateInfoListItemUI;

class CSetWnd : public WindowImplBase {
public:
    static constexpr std::string_view kClassName = "SetWnd";
    static constexpr std::string_view kSkin = "setwnd.xml";
    static constexpr std::uint32_t kStyle = WS_POPUP | WS_VISIBLE;
    static constexpr std::uint32_t kExStyle = WS_EX_TOOLWINDOW;
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;
    static constexpr std::array<int, 7> kDpiValues = {48, 72, 96, 120, 144, 168, 192};

    // Messages shared with the main window.
    static constexpr std::uint32_t WM_LANGUAGE_CHANGED = 3089;
    static constexpr std::uint32_t WM_CLEAR_UPDATE_MARK = 3094;
    // What the check thread posts: one row's answer (wParam the row), and the end of the check.
    static constexpr std::uint32_t WM_UPDATE_ROW_CHECKED = WM_USER + 0x301;
    static constexpr std::uint32_t WM_UPDATE_CHECK_DONE = WM_USER + 0x302;

    // Overall status.
    static constexpr int kChecking = 0;
    static constexpr int kUpdatesAvailable = 1;
    static constexpr int kServiceUnreachable = 2;
    static constexpr int kUpdating = 3;
    static constexpr int kUpToDate = 4;

    // The payload of WM_UPDATE_ROW_CHECKED.
    struct RowAnswer {
        UpdateInfo info;
        bool reached = true;
    };

    CSetWnd();
    ~CSetWnd() override;

    // 48, 72, 96, 120, 144, 168 or 192; any other value is taken as 96.
    void SetDpi(int dpi);
    int GetDpi() const { return dpi_; }
    void SetOwner(CWindowWnd* owner, int language_index);
    int LanguageIndex() const { return language_index_; }
    void SetCatalogueRows(std::vector<CatalogueRow> rows) { rows_ = std::move(rows); }
    // The caption identifiers of "Language.config", in its order.
    void SetLanguageTexts(std::vector<std::string> texts) { language_texts_ = std::move(texts); }
    // The service's base address; empty: none configured (every row counts as unreachable).
    void SetServiceUrl(std::string base_url) { service_url_ = std::move(base_url); }
    // Where "updatetime.config" is kept.
    void SetDataFolder(std::filesystem::path folder) { data_folder_ = std::move(folder); }

    std::string GetWindowClassName() const override;
    std::string GetSkinFile() const override;
    std::unique_ptr<CControlUI> CreateControl(std::string_view element_name) override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(const WindowMessage& msg, bool& handled) override;

    // --- operations
    void LoadLanguageList();
    void AddUpdateRow(UpdateInfo info);
    void RefreshUpdateRow(UpdateInfo info, int k);
    void MarkRowsForUpdate();
    void SetUpdateStatus(int status);
    void StopUpdateWorkers();
    void OnInstallerState(std::uintptr_t wParam, std::intptr_t lParam);

    // --- state
    int Status() const { return status_; }
    int RowCount() const { return static_cast<int>(records_.size()); }
    const std::vector<UpdateInfo>& Records() const { return records_; }
    CUpdateInfoListItemUI* Row(int k) const;
    const std::string& LastCheckDate() const { return last_check_; }
    bool CheckRunning() const { return check_.Running(); }

protected:
    LRESULT OnClose(const WindowMessage& msg, bool& handled) override;
    LRESULT OnDestroy(const WindowMessage& msg, bool& handled) override;

private:
    void Start();
    void StartCheck();
    void OnRowAnswer(int k, RowAnswer answer);
    void OnCheckDone();
    void OnSysCommand(const WindowMessage& msg);
    void SetRowState(int k, int state);
    // "update_fw_and_ap" while some row is checked.
    void UpdateOfferButton();
    // The confirmation page: where each checked row's new version is found.
    void ShowDownloadInfo();
    void ShowZoomButtons();
    std::string ListingVersion(const CatalogueRow& row) const;
    // The first confirmed row that has not ended: the one an installer reports on.
    int RowBeingInstalled() const;

    std::vector<CatalogueRow> rows_;
    std::vector<std::string> language_texts_;
    std::vector<UpdateInfo> records_;
    std::string service_url_;
    std::filesystem::path data_folder_;
    std::string last_check_;
    CWindowWnd::Handle owner_ = 0;
    int language_index_ = -1;
    int dpi_ = 96;
    int status_ = kChecking;
    int answered_ = 0;
    int failures_ = 0;
    WorkerThread check_{"update"};
};

}  // namespace lumora
