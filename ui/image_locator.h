#pragma once
// Where the file of a skin image lives. Skins and code name an image as a file
// ("btn.png"), as DuiLib's description ("file='btn.png' dest='2,2,18,18'", also
// "res='…'"), as an id of the resource table, or as an <Image> of the window's skin;
// files are found under the resource path.
//
// Our artwork is drawn as SVG so that it is sharp at every scale. A name ending in
// ".png" is served by the SVG of the same stem when there is one ("power/power.png"
// finds "power/power.svg"), so skins and code keep the names they have. Headless
// checks and the Qt renderer go through here and therefore find the same file.

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class CPaintManagerUI;

class ImageLocator {
public:
    // The file part of a description (its file= or res= value, else the whole text
    // when it holds no '='); empty when it names none.
    static std::string FileOf(std::string_view description);
    // The description with its file part replaced, the rest (dest, source, corner,
    // fade) kept; a description without a file part becomes "file='file'".
    static std::string WithFile(std::string_view description, std::string_view file);
    // The readable file on disk that the description stands for, or nothing. A name of
    // the manager's <Image> list is followed first.
    static std::optional<std::string> Locate(std::string_view description, const CPaintManagerUI* manager = nullptr);
    static bool IsSvg(std::string_view path);
};

}  // namespace lumora
