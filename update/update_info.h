#pragma once
// One row of the update list: what the service said about one catalogue row, and the
// row states the settings window shows.

#include <string>

namespace lumora {

struct UpdateRowState {
    static constexpr int kNeedUpdate = 1;
    static constexpr int kDownloadWait = 3;
    static constexpr int kDownloading = 4;
    static constexpr int kDownloaded = 5;
    static constexpr int kInstalling = 6;
    static constexpr int kUpToDate = 7;  // also: nothing known
    static constexpr int kUpdateFailed = 8;
};

struct UpdateInfo {
    int state = UpdateRowState::kUpToDate;
    std::string name;
    std::string currentVersion;
    std::string versionName;
    std::string latestVersion;  // empty when there is nothing to offer
    std::string downloadUrl;  // where the new version is found; shown, never fetched here
    int rowIndex = 0;
};

}  // namespace lumora
