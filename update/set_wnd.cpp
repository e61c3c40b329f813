/*
 * Drives the update window. On windowinit it lists one row per catalogue entry. A worker thread
 * then asks the update service about each row in turn, posting one row message per answer and a
 * final done message. The window thread turns these answers into list rows, the progress ring and
 * a status text, and offers the rows that need an update. The offer button shows a download
 * summary, and the OK button queues the checked rows. Installer state messages then move the
 * queued row through downloading to up to date. records_ holds one UpdateInfo per list row at the
 * same index, and closing always stops and joins the check thread.
 */
#include "update/set_wnd.h"

#include <algorithm>
#include <utility>

#include "platform/logger.h"
#include "platform/registered_messages.h"
#include "ui/combo_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/progress_ui.h"
#include "ui/tab_layout_ui.h"
#include "update/update_checker.h"
#include "update/update_info_list_item_ui.h"
#include "update/update_time_config.h"

namespace lumora {

namespace {
constexpr const char* kTag = "setwnd";
constexpr std::string_view kList = "device_update_list_info";
constexpr std::string_view kOfferButton = "update_fw_and_ap";
constexpr std::string_view kTabs = "get_update_tab_layout";
// A download address longer than this is not shown.
constexpr std::size_t kMaxShownUrl = 512;
// How long closing waits for the check before it logs; it still joins after that.
constexpr std::chrono::milliseconds kStopBound{500};

// A URL is shown, as a tooltip or in the download summary, only with an http or https scheme, at
// most 512 characters and no control characters. A URL holding a line break is kept as data but
// never displayed.
bool ShowableUrl(std::string_view url) {
    return url.size() <= kMaxShownUrl && (url.starts_with("https://") || url.starts_with("http://")) &&
           std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
}  // namespace

CSetWnd::CSetWnd() = default;

// Stops the check thread, so it does not keep running after the window object is gone.
CSetWnd::~CSetWnd() { StopUpdateWorkers(); }

std::string CSetWnd::GetWindowClassName() const { return std::string(kClassName); }

std::string CSetWnd::GetSkinFile() const { return std::string(kSkin); }

std::unique_ptr<CControlUI> CSetWnd::CreateControl(std::string_view element_name) {
    // The update row class is created under either its short name or its class name, compared
    // without regard to case; any other name gets nullptr.
    if (UiText::EqualsNoCase(element_name, "UpdateInfoListItem") ||
        UiText::EqualsNoCase(element_name, CUpdateInfoListItemUI::kClassName))
        return std::make_unique<CUpdateInfoListItemUI>();
    return nullptr;
}

void CSetWnd::SetDpi(int dpi) {
    // An unchanged DPI does nothing. A value not in kDpiValues is logged and replaced by 96 before
    // it reaches the paint manager.
    if (dpi == dpi_) return;
    if (std::find(kDpiValues.begin(), kDpiValues.end(), dpi) == kDpiValues.end()) {
        LOG_DEBUG(kTag, "SET_WND DPI SET ERROR");
        dpi = 96;
    }
    dpi_ = dpi;
    m_pm.SetDPI(dpi);
}

void CSetWnd::SetOwner(CWindowWnd* owner, int language_index) {
    // Only the owner's handle is kept; it is looked up with FromHandle each time the owner is
    // needed.
    owner_ = owner ? owner->GetHWND() : 0;
    language_index_ = language_index;
}

CUpdateInfoListItemUI* CSetWnd::Row(int k) const {
    auto* list = dynamic_cast<CListUI*>(FindControl(kList));
    // Returns nullptr for an out-of-range index, including the -1 from RowBeingInstalled, and for
    // an item of another class, so every caller tests the result.
    if (!list || k < 0 || k >= list->GetCount()) return nullptr;
    return dynamic_cast<CUpdateInfoListItemUI*>(list->GetItemAt(k));
}

// --- start

void CSetWnd::Start() {
    LoadLanguageList();
    UpdateTimeConfig times(data_folder_);
    // The last-check date is read once here and is later appended to the up-to-date status text.
    last_check_ = times.ReadOrStartToday();
    SetUpdateStatus(kChecking);
    if (auto* ring = dynamic_cast<CProgressUI*>(FindControl("update_status_ring"))) ring->SetValue(0);
    // Rows are added in catalogue order, so list index k, records_[k] and rows_[k] describe the
    // same product as long as every Add succeeds.
    for (const CatalogueRow& row : rows_) {
        UpdateInfo info;
        info.name = row.displayName;
        info.currentVersion = ListingVersion(row);
        AddUpdateRow(std::move(info));
    }
    // The check starts last, after the rows exist, because its answers refresh rows by index.
    StartCheck();
}

void CSetWnd::LoadLanguageList() {
    auto* combo = dynamic_cast<CComboUI*>(FindControl("Language_combox_info"));
    if (!combo) return;
    combo->RemoveAll();
    for (const std::string& text : language_texts_) {
        auto item = std::make_unique<CListLabelElementUI>();
        item->SetResourceText(true);
        item->SetText(text);
        combo->Add(std::move(item));
    }
    if (language_index_ >= 0 && language_index_ < combo->GetCount()) combo->SelectItem(language_index_, true, false);
}

void CSetWnd::StartCheck() {
    // The counters are reset before the thread starts, since its messages update them.
    answered_ = 0;
    failures_ = 0;
    const Handle window = GetHWND();
    // The thread gets copies: it never reaches the window's data or controls.
    const bool started = check_.Start([rows = rows_, url = service_url_, window](const StopEvent& stop) {
        UpdateChecker checker(url);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            UpdateChecker::Result result =
                checker.CheckUpdate(rows[k], DeviceCatalogue::MakeAppKey(rows[k]), &stop);
            // A stop after a request posts nothing more, not even the done message.
            if (stop.IsSet()) return;
            // Each answer carries its row index k in wParam and the result in the payload;
            // OnRowAnswer handles it on the window thread.
            CWindowWnd::PostMessageTo(window, WindowMessage{WM_UPDATE_ROW_CHECKED, k, 0,
                                                            RowAnswer{std::move(result.info), result.reached}});
        }
        CWindowWnd::PostMessageTo(window, WindowMessage{WM_UPDATE_CHECK_DONE, 0, 0, {}});
    });
    // Without a thread no answer will arrive, so every row counts as failed and OnCheckDone runs
    // at once.
    if (!started) {
        LOG_ERROR(kTag, "the update check could not be started");
        failures_ = RowCount();
        OnCheckDone();
    }
}

std::string CSetWnd::ListingVersion(const CatalogueRow& row) const { return UpdateChecker::ListingVersion(row); }

// --- rows

void CSetWnd::AddUpdateRow(UpdateInfo info) {
    auto* list = dynamic_cast<CListUI*>(FindControl(kList));
    if (!list) return;
    std::unique_ptr<CUpdateInfoListItemUI> row = CUpdateInfoListItemUI::Build(this, &m_pm);
    if (!row) return;
    CUpdateInfoListItemUI* added = row.get();
    if (!list->Add(std::move(row))) return;
    added->SetRowName(info.name);
    added->SetLatestVersion(info.latestVersion);
    added->SetCurrentVersion(info.currentVersion);
    added->SetState(info.state);
    added->SetUserData(info.downloadUrl);
    added->EnableCheck(false);
    info.rowIndex = list->GetCount() - 1;
    records_.push_back(std::move(info));
}

void CSetWnd::RefreshUpdateRow(UpdateInfo info, int k) {
    CUpdateInfoListItemUI* row = Row(k);
    // Both the list control and RowCount must reach k before records_[k] is written.
    if (!row || k >= RowCount()) return;
    row->SetRowName(info.name);
    row->SetCurrentVersion(info.currentVersion);
    // An up-to-date row shows no latest version.
    row->SetLatestVersion(info.state == UpdateRowState::kUpToDate ? std::string() : info.latestVersion);
    row->SetState(info.state);
    row->SetUserData(info.downloadUrl);
    row->SetToolTip(ShowableUrl(info.downloadUrl) ? info.downloadUrl : std::string());
    row->EnableCheck(false);
    info.rowIndex = k;
    records_[static_cast<std::size_t>(k)] = std::move(info);
}

void CSetWnd::SetRowState(int k, int state) {
    if (CUpdateInfoListItemUI* row = Row(k)) row->SetState(state);
    // The record is updated even when the control is missing, so RowBeingInstalled still sees the
    // state.
    if (k >= 0 && k < RowCount()) records_[static_cast<std::size_t>(k)].state = state;
}

void CSetWnd::OnRowAnswer(int k, RowAnswer answer) {
    // An out-of-range index is dropped.
    if (k < 0 || k >= RowCount() || static_cast<std::size_t>(k) >= rows_.size()) return;
    const CatalogueRow& row = rows_[static_cast<std::size_t>(k)];
    UpdateInfo info = std::move(answer.info);
    // An answer that did not reach the service counts as a failure, and its info is discarded
    // through the empty-name branch below.
    if (!answer.reached) {
        ++failures_;
        info.name.clear();
    }
    // An empty name means no usable answer: the row is reset to a default record showing only the
    // installed version.
    if (info.name.empty()) {
        info = UpdateInfo{};
        info.currentVersion = ListingVersion(row);
    }
    // The name always comes from the catalogue, whatever the service returned.
    info.name = row.displayName;
    RefreshUpdateRow(std::move(info), k);
    // Only a check that reached the service counts as the last check.
    if (answer.reached) UpdateTimeConfig(data_folder_).Write(UpdateTimeConfig::Today());
    ++answered_;
    if (auto* ring = dynamic_cast<CProgressUI*>(FindControl("update_status_ring")))
        ring->SetValue(RowCount() > 0 ? answered_ * 100 / RowCount() : 100);
}

void CSetWnd::OnCheckDone() {
    bool offered = false;
    for (int k = 0; k < RowCount(); ++k) {
        CUpdateInfoListItemUI* row = Row(k);
        if (!row) continue;
        // Every row not up to date, whatever its exact state, becomes checkable and starts
        // checked.
        if (row->GetState() != UpdateRowState::kUpToDate) {
            row->EnableCheck(true);
            row->SetCheck(true);
            offered = true;
        } else {
            row->EnableCheck(false);
        }
    }
    // Any offered row wins. Otherwise the status is unreachable only when every row failed, and up
    // to date in all other cases, including some failures with nothing to offer.
    if (offered) {
        if (CControlUI* button = FindControl(kOfferButton)) {
            button->SetEnabled(true);
            button->SetVisible(true);
        }
        SetUpdateStatus(kUpdatesAvailable);
    } else if (failures_ == RowCount()) {
        SetUpdateStatus(kServiceUnreachable);
    } else {
        SetUpdateStatus(kUpToDate);
    }
    check_.Stop(kStopBound);  // the body has returned: only the join is left
}

void CSetWnd::MarkRowsForUpdate() {
    for (int k = 0; k < RowCount(); ++k) {
        CUpdateInfoListItemUI* row = Row(k);
        // Only rows needing an update are touched: checked ones are queued for download, and
        // unchecked ones lose their checkbox until the install run ends.
        if (!row || row->GetState() != UpdateRowState::kNeedUpdate) continue;
        if (row->IsChecked())
            SetRowState(k, UpdateRowState::kDownloadWait);
        else
            row->EnableCheck(false);
    }
}

void CSetWnd::UpdateOfferButton() {
    bool any = false;
    for (int k = 0; k < RowCount(); ++k)
        if (CUpdateInfoListItemUI* row = Row(k); row && row->IsChecked()) any = true;
    // The button is enabled and visible exactly while at least one row is checked.
    if (CControlUI* button = FindControl(kOfferButton)) {
        button->SetEnabled(any);
        button->SetVisible(any);
    }
}

void CSetWnd::ShowDownloadInfo() {
    CControlUI* text = FindControl("update_download_info");
    if (!text) return;
    std::string lines;
    for (int k = 0; k < RowCount(); ++k) {
        CUpdateInfoListItemUI* row = Row(k);
        if (!row || !row->IsChecked()) continue;
        // records_[k] is read for list row k, which relies on both being kept at the same index.
        const UpdateInfo& info = records_[static_cast<std::size_t>(k)];
        lines += info.name + "  " + info.latestVersion;
        if (ShowableUrl(info.downloadUrl)) lines += "\n" + info.downloadUrl;
        lines += "\n";
    }
    text->SetText(lines);
}

// --- status

void CSetWnd::SetUpdateStatus(int status) {
    static constexpr std::string_view kTexts[] = {"GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText",
                                                  "ISUpdateINGText", "UpdateIsLastText"};
    // kTexts is indexed by the status, so only statuses from kChecking to kUpToDate are accepted,
    // and their order must match the array.
    if (status < kChecking || status > kUpToDate) return;
    status_ = status;
    CControlUI* ring = FindControl("update_status_ring");
    CControlUI* image = FindControl("update_status_image");
    CControlUI* text = FindControl("Update_Status_text");
    if (ring) ring->SetVisible(status == kChecking);
    if (image) image->SetVisible(status != kChecking);
    if (!text) return;
    text->SetResourceText(true);
    text->SetText(kTexts[status]);
    if (status != kUpToDate) return;
    // The date follows the text in the current language.
    const std::string composed = text->GetText() + last_check_;
    // Resource mode is turned off, so the composed text with its date is shown as it stands rather
    // than looked up as a key.
    text->SetResourceText(false);
    text->SetText(composed);
    // Reaching up to date also tells the owner to clear its update mark.
    if (CWindowWnd* owner = CWindowWnd::FromHandle(owner_)) owner->SendMessage(WM_CLEAR_UPDATE_MARK);
}

// --- installer

int CSetWnd::RowBeingInstalled() const {
    for (int k = 0; k < RowCount(); ++k) {
        const int state = records_[static_cast<std::size_t>(k)].state;
        // The installer reports on the first row whose state lies between kDownloadWait and
        // kInstalling; the result is -1 when there is none, and callers then do nothing.
        if (state >= UpdateRowState::kDownloadWait && state <= UpdateRowState::kInstalling) return k;
    }
    return -1;
}

void CSetWnd::OnInstallerState(std::uintptr_t wParam, std::intptr_t lParam) {
    const int k = RowBeingInstalled();
    CUpdateInfoListItemUI* row = Row(k);
    if (!row) return;
    // In wParam, 1 is a finished install, 2 and 3 are failures, and 4 is a progress report carried
    // in lParam; other values are ignored.
    switch (wParam) {
        case 1: {
            UpdateInfo& info = records_[static_cast<std::size_t>(k)];
            // The version that was offered becomes the installed version.
            info.currentVersion = row->GetLatestVersion();
            info.latestVersion.clear();
            row->SetCurrentVersion(info.currentVersion);
            row->SetLatestVersion({});
            SetRowState(k, UpdateRowState::kUpToDate);
            row->SetCheck(false);
            bool remaining = false;
            for (int i = 0; i < RowCount(); ++i) {
                CUpdateInfoListItemUI* other = Row(i);
                if (!other || other->GetState() == UpdateRowState::kUpToDate) continue;
                // Another checked row still pending means the run continues, so the checkboxes and
                // the status stay as they are.
                if (other->IsChecked()) return;
                remaining = true;
            }
            // Once the run is over, every remaining row gets its checkbox back, and the status
            // says whether any update is left.
            for (int i = 0; i < RowCount(); ++i)
                if (CUpdateInfoListItemUI* other = Row(i); other && other->GetState() != UpdateRowState::kUpToDate)
                    other->EnableCheck(true);
            SetUpdateStatus(remaining ? kUpdatesAvailable : kUpToDate);
            break;
        }
        case 2:
        case 3: SetRowState(k, UpdateRowState::kUpdateFailed); break;
        case 4:
            // The first progress report moves the row from waiting to downloading and the window
            // into the updating status.
            if (row->GetState() == UpdateRowState::kDownloadWait) {
                SetRowState(k, UpdateRowState::kDownloading);
                SetUpdateStatus(kUpdating);
            }
            // Progress is clamped, so 150 shows 100 and -5 shows 0.
            row->SetProgress(static_cast<int>(std::clamp<std::intptr_t>(lParam, 0, 100)));
            break;
        default: break;
    }
}

// --- closing

void CSetWnd::StopUpdateWorkers() {
    if (!check_.Stop(kStopBound)) LOG_WARNING(kTag, "the update check took long to stop");
}

LRESULT CSetWnd::OnClose(const WindowMessage& /*msg*/, bool& handled) {
    // Nothing is installed from here, so nothing holds the window open.
    StopUpdateWorkers();
    // handled stays false, so the default close handling still runs after the stop.
    handled = false;
    return 0;
}

LRESULT CSetWnd::OnDestroy(const WindowMessage& /*msg*/, bool& handled) {
    StopUpdateWorkers();
    handled = false;
    return 0;
}

// --- notifications and messages

void CSetWnd::Notify(TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (msg.sType == "windowinit") {
        Start();
    } else if (msg.sType == "click") {
        // These buttons stop the thread and close the window, returning before the base Notify
        // sees the click.
        if (name == "closebtn" || name == "laterbtn") {
            StopUpdateWorkers();
            Close(0);
            return;
        }
        if (name == "minbtn") {
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        } else if (name == "maxbtn") {
            SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        } else if (name == "restorebtn") {
            SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        } else if (name == "set_in_update_wnd_btn") {
            if (CControlUI* hint = FindControl("update_tishi_layout")) hint->SetVisible(false);
            const UiRect r = GetWindowRect();
            // Resizes the window to the DPI-scaled kWidth by kHeight, keeping its top-left corner.
            MoveWindow(UiRect{r.left, r.top, r.left + m_pm.ScaleValue(kWidth), r.top + m_pm.ScaleValue(kHeight)});
        } else if (name == kOfferButton) {
            ShowDownloadInfo();
            if (auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(kTabs))) tabs->SelectItem(1);
        } else if (name == "update_OK_btn") {
            // After queueing, the offer button is disabled and the list tab is shown again.
            MarkRowsForUpdate();
            if (CControlUI* button = FindControl(kOfferButton)) button->SetEnabled(false);
            if (auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(kTabs))) tabs->SelectItem(0);
        }
    } else if (msg.sType == "selectchanged" && name == "check_name_select") {
        UpdateOfferButton();
    } else if (msg.sType == "itemselect" && name == "Language_combox_info") {
        CWindowWnd* owner = CWindowWnd::FromHandle(owner_);
        auto* combo = dynamic_cast<CComboUI*>(msg.pSender);
        // The owner is told the new index; a missing owner or an empty selection sends nothing.
        if (owner && combo && combo->GetCurSel() >= 0) {
            language_index_ = combo->GetCurSel();
            owner->SendMessage(WM_LANGUAGE_CHANGED, static_cast<std::uintptr_t>(language_index_));
        }
    }
    // Every notification except those close clicks also reaches the base class.
    WindowImplBase::Notify(msg);
}

void CSetWnd::ShowZoomButtons() {
    if (CControlUI* max = FindControl("maxbtn")) max->SetVisible(!IsZoomed());
    if (CControlUI* restore = FindControl("restorebtn")) restore->SetVisible(IsZoomed());
}

void CSetWnd::OnSysCommand(const WindowMessage& msg) {
    // The zoom state is compared across the default handling, and IsWindow guards against the
    // window having been destroyed by the command.
    const bool zoomed = IsZoomed();
    DefWindowProc(msg);
    if (IsWindow() && IsZoomed() != zoomed) ShowZoomButtons();
}

LRESULT CSetWnd::HandleCustomMessage(const WindowMessage& msg, bool& handled) {
    handled = true;
    const std::uint32_t m = msg.message;
    if (m == WM_UPDATE_ROW_CHECKED) {
        // any_cast on a pointer yields nullptr for another payload type, so a message with the
        // wrong payload is ignored.
        if (const auto* answer = std::any_cast<RowAnswer>(&msg.payload))
            OnRowAnswer(static_cast<int>(msg.wParam), *answer);
        return 0;
    }
    if (m == WM_UPDATE_CHECK_DONE) {
        OnCheckDone();
        return 0;
    }
    if (m == RegisteredMessages::UWM_UPDATE_STATE_MSG()) {
        OnInstallerState(msg.wParam, msg.lParam);
        return 0;
    }
    if (m == WM_LANGUAGE_CHANGED) {
        // Recomposes the up-to-date text, so the date follows the text in the new language.
        if (status_ == kUpToDate) SetUpdateStatus(kUpToDate);
        if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
        return 0;
    }
    if (m == WM_DPICHANGED) {
        // The new DPI is in the low word of wParam; an unknown value falls back to 96 in SetDpi.
        SetDpi(static_cast<int>(msg.wParam & 0xFFFF));
        m_pm.ResetDPIAssets();
        // The suggested window rectangle, when present, is applied after the assets are rescaled.
        if (const auto* rect = std::any_cast<UiRect>(&msg.payload)) MoveWindow(*rect);
        if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
        return 0;
    }
    if (m == WM_SYSCOMMAND) {
        // The desktop's close closes this window only, as its close button does.
        if ((msg.wParam & 0xFFF0) == SC_CLOSE) {
            StopUpdateWorkers();
            Close(0);
            return 0;
        }
        OnSysCommand(msg);
        return 0;
    }
    // Other messages are left to the default handling.
    handled = false;
    return 0;
}

}  // namespace lumora
