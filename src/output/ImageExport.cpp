#include "output/ImageExport.h"

#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/PathNames.h"
#include "model/Rounding.h"
#include "platform/JpegFile.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QFileInfo>
#include <stdexcept>

namespace tavrino::output {

namespace {

constexpr const char *kSavedMessage = "에 성공적으로 저장되었습니다";
constexpr const char *kSavedTitle = "이미지파일저장성공";
constexpr const char *kFailedMessage = "이미지 파일을 저장하지 못했습니다";
constexpr const char *kFailedTitle = "이미지파일저장";

struct ExportFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

std::string Trimmed(const std::string &s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool WriteJpeg(const QImage &page, const std::string &path, std::string *error)
{
    QString why;
    const bool ok = platform::SaveJpegFile(page, QString::fromStdString(path), kPageJpegQuality, &why);
    if (!ok && error)
        *error = why.toStdString();
    return ok;
}

} // namespace

std::string SuggestedImagePath(const std::string &scoreFileName, const std::string &programFolder)
{
    const std::size_t start = model::FileNameStart(scoreFileName);
    std::string path = scoreFileName;
    const std::size_t dot = path.find('.', start);
    if (dot != std::string::npos && dot != start)
        path.erase(dot);
    return model::InFolderWhenBare(path, programFolder);
}

std::string ImageBaseName(const std::string &chosenPath)
{
    return model::WithoutExtension(chosenPath);
}

std::string PageImagePath(const std::string &base, int page)
{
    const std::string digits = "000" + std::to_string(page);
    return base + digits.substr(digits.size() - 3) + ".jpg";
}

OutputReport SaveAsImageFile(model::Score &score, model::ScoreView &view, render::PageSymbolsWindow &window,
                             QImage &canvas, OutputProgress &progress, const std::string &programFolder,
                             const ImageExportHooks &hooks)
{
    const bool keptGrid = window.Options.GridChecked;
    window.RenderingForOutput = 1;

    const std::string chosen =
        hooks.ChooseFile ? hooks.ChooseFile(SuggestedImagePath(score.파일명, programFolder)) : std::string();
    const std::string base = chosen.empty() ? std::string() : ImageBaseName(chosen);
    if (Trimmed(base).empty()) {
        window.RenderingForOutput = 0;
        return {OutputResult::Cancelled, std::nullopt};
    }

    // The files written are the numbered ones; the chosen name itself is
    // never touched, so only they are worth asking about.
    const int16_t pages = model::Saturate<int16_t>(model::UpperBound(view.PageData));
    bool anyExists = false;
    for (int page = 1; page <= pages && !anyExists; ++page)
        anyExists = QFileInfo::exists(QString::fromStdString(PageImagePath(base, page)));
    if (anyExists && !(hooks.ConfirmReplace && hooks.ConfirmReplace())) {
        window.RenderingForOutput = 0;
        return {OutputResult::Cancelled, std::nullopt};
    }

    const int16_t keptPage = view.CurrentPage;
    progress.Open();
    window.Options.GridChecked = false;

    std::string error;
    try {
        for (int16_t page = 1; page <= pages; ++page) {
            progress.Show("준비중" + std::to_string(page));
            view.CurrentPage = page;
            // Every picture is one sheet, also when the canvas has grown to
            // show a tall line; such a line is drawn smaller to fit it.
            const int32_t sheetHeight = layout::OutputPageHeight(view);
            if (canvas.size() != QSize(view.CanvasWidth, sheetHeight))
                canvas = QImage(view.CanvasWidth, sheetHeight, QImage::Format_RGB32);
            if (canvas.isNull())
                throw ExportFailure("canvas image could not be made");
            {
                render::PainterTarget target(canvas);
                const double fit = layout::PageFitScale(score, view, page);
                if (fit < 1.0)
                    target.SetScale(float(view.CanvasWidth / fit), float(sheetHeight / fit));
                render::DrawScorePage(score, view, render::kRenderScreen, target, page, window);
            }
            const std::string path = PageImagePath(base, page);
            std::string why;
            const bool written =
                hooks.WritePage ? hooks.WritePage(canvas, path, &why) : WriteJpeg(canvas, path, &why);
            if (!written)
                throw ExportFailure(path + ": " + why);
        }
    } catch (const std::exception &e) {
        error = e.what();
        if (error.empty())
            error = "?";
    } catch (...) {
        error = "?";
    }

    progress.Close();
    view.CurrentPage = keptPage;
    window.Options.GridChecked = keptGrid;
    window.RenderingForOutput = 0;
    if (hooks.RedrawScreen) {
        hooks.RedrawScreen();
    } else if (!canvas.isNull()) {
        if (canvas.size() != QSize(view.CanvasWidth, view.CanvasHeight))
            canvas = QImage(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
        render::PainterTarget target(canvas);
        render::RedrawScore(score, view, target, window);
    }

    if (!error.empty())
        return {OutputResult::Failed,
                OutputMessage{std::string(kFailedMessage) + "\n" + error, kFailedTitle, true}};
    const std::string folder = base.substr(0, model::FileNameStart(base));
    return {OutputResult::Done, OutputMessage{folder + kSavedMessage, kSavedTitle, false}};
}

} // namespace tavrino::output
