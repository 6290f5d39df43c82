#pragma once

// Saving every page of a score as a JPEG picture: each page drawn on the
// canvas by the page frame and symbol renderers (screen render mode, no
// grid, no screen-only marks) and written as the chosen name plus a
// three-digit page number and ".jpg".

#include "model/Score.h"
#include "model/ScoreView.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/PageSymbols.h"

#include <QImage>
#include <functional>
#include <string>

namespace tavrino::output {

inline constexpr int kPageJpegQuality = 100;
inline constexpr const char *kImageSaveTitle = "여러장의 이미지 파일로 저장";
inline constexpr const char *kImageSaveFilter = "*.jpg|*.jpg";
inline constexpr const char *kOverwriteQuestion = "같은 이름의 파일이 존재합니다\n덮어 쓸까요?";
inline constexpr const char *kOverwriteTitle = "경고";

struct ImageExportHooks
{
    // The save dialog, given the suggested path; returns the chosen path,
    // "" when cancelled. Required.
    std::function<std::string(const std::string &suggestedPath)> ChooseFile;
    // Asked once when page files of the chosen name exist (the window asks
    // kOverwriteQuestion); true replaces them. Unset keeps them: Cancelled.
    std::function<bool()> ConfirmReplace;
    // Writes one page picture; the default writes a JPEG of quality 100
    // through a temporary file. False on failure, with the reason in *error.
    // Called on a drawing thread, one page at a time in page order, and
    // never again after a page that failed.
    std::function<bool(const QImage &page, const std::string &path, std::string *error)> WritePage;
    // Shows the current page on the screen again after the export; the
    // default draws it into the canvas image.
    std::function<void()> RedrawScreen;
};

// The save dialog's suggestion: the score's path with its file name cut
// before the first "." (a leading "." does not cut); a score that has no
// folder yet ("NewSong") is suggested in `programFolder`.
std::string SuggestedImagePath(const std::string &scoreFileName, const std::string &programFolder);

// The chosen path with its file name cut before the last "." (a leading "."
// does not cut); dots in folder names never cut.
std::string ImageBaseName(const std::string &chosenPath);

// base + the last three digits of the page number + ".jpg" (page 12 gives
// base012.jpg, page 1000 base000.jpg).
std::string PageImagePath(const std::string &base, int page);

// Saves every page (see the file comment). The pages are drawn and encoded
// on the machine's cores, each thread reading `score` and drawing on its own
// copy of view and window; `score` and `view` are left as they were but for
// what drawing any page writes alike (PrepareScoreForPages), and the window
// gets the render messages and copy mark of the pages drawn, in page order.
// The progress window names the pages in order, a batch at a time, and
// handles the user interface's events only while no page is drawn; the
// files are written in page order and `canvas`, the score window's canvas
// image, ends with the last page (a picture of one sheet, OutputPageHeight;
// a page whose lines are taller is drawn smaller). Asks once before
// replacing any existing page file; never deletes the chosen file.
// Cancelled: the dialog, a No to the question or an empty name. A failed
// page ends the export with no file written for any later page, puts back
// the grid check, RenderingForOutput and the progress window, redraws the
// screen and reports the error. On success the message tells where the
// files went.
OutputReport SaveAsImageFile(model::Score &score, model::ScoreView &view, render::PageSymbolsWindow &window,
                             QImage &canvas, OutputProgress &progress, const std::string &programFolder,
                             const ImageExportHooks &hooks);

} // namespace tavrino::output
