#include "output/ImageExport.h"

#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/PathNames.h"
#include "model/Rounding.h"
#include "platform/JpegFile.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QByteArray>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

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

// Writes the drawn pages. The pictures are encoded on worker threads, as
// many at once as there are spare cores, while the next page is drawn; the
// files are written strictly in page order, and once a page has failed no
// later one is written (pages already encoded are dropped). Only a few
// pages are in flight at a time, and their pictures are used again.
class PageFileWriter
{
public:
    using WriteHook = std::function<bool(const QImage &, const std::string &, std::string *)>;

    explicit PageFileWriter(const WriteHook &hook) : hook_(hook)
    {
        // The calling thread draws; the others encode.
        const int workers = std::clamp(QThread::idealThreadCount() - 1, 1, kMaxWorkers);
        limit_ = workers + 2;
        try {
            for (int i = 0; i < workers; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error &) {
            // No more threads to be had: those started do the work, or
            // Submit does it when there are none.
        }
    }

    ~PageFileWriter() { Finish(); }

    PageFileWriter(const PageFileWriter &) = delete;
    PageFileWriter &operator=(const PageFileWriter &) = delete;

    // A picture to draw the next page on: a free one of the right size, else
    // a new one. Waits while the limit of pages is in flight.
    QImage FreePicture(QSize size, QImage::Format format)
    {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [this] { return inFlight_ < limit_; });
        for (auto it = free_.begin(); it != free_.end(); ++it)
            if (it->size() == size && it->format() == format) {
                QImage picture = std::move(*it);
                free_.erase(it);
                return picture;
            }
        free_.clear();
        lock.unlock();
        return QImage(size, format);
    }

    // Hands over the drawn picture of the next page.
    void Submit(QImage picture, std::string path)
    {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(Page{submitted_++, std::move(picture), std::move(path), {}, {}, true});
            ++inFlight_;
        }
        if (threads_.empty())
            TakeAndWrite();
        else
            queued_.notify_one();
    }

    // True once a page has failed: later pages are not worth drawing.
    bool Failed()
    {
        const std::lock_guard lock(mutex_);
        return failed_;
    }

    // Waits until every page handed over is written or dropped and ends the
    // workers. Returns the failure of the first page that failed ("" when
    // none did).
    std::string Finish()
    {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [this] { return inFlight_ == 0; });
        stop_ = true;
        lock.unlock();
        queued_.notify_all();
        for (std::thread &t : threads_)
            if (t.joinable())
                t.join();
        threads_.clear();
        return error_;
    }

private:
    static constexpr int kMaxWorkers = 4;

    struct Page
    {
        int number = 0; // in the order handed over
        QImage picture;
        std::string path;
        QByteArray jpeg;
        std::string error;
        bool ok = true;
    };

    void Work()
    {
        while (TakeAndWrite()) {
        }
    }

    // Takes the next page handed over and encodes it, then writes what is
    // ready in order. False when there is nothing more to come.
    bool TakeAndWrite()
    {
        Page page;
        bool skip = false;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return false;
            page = std::move(queue_.front());
            queue_.pop_front();
            skip = failed_;
        }
        if (!skip && !hook_)
            Encode(page);
        {
            const std::lock_guard lock(mutex_);
            ready_.emplace(page.number, std::move(page));
        }
        WriteReady();
        return true;
    }

    void Encode(Page &page)
    {
        try {
            QString why;
            page.ok = platform::EncodeJpeg(page.picture, kPageJpegQuality, &page.jpeg, &why);
            if (!page.ok)
                page.error = why.toStdString();
        } catch (const std::exception &e) {
            page.ok = false;
            page.error = e.what();
        } catch (...) {
            page.ok = false;
        }
        // Encoded, the picture can take the next page.
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(page.picture));
    }

    bool Write(Page &page)
    {
        try {
            if (hook_)
                return hook_(page.picture, page.path, &page.error);
            QString why;
            const bool ok = platform::SaveBytesAsFile(page.jpeg, QString::fromStdString(page.path), &why);
            if (!ok)
                page.error = why.toStdString();
            return ok;
        } catch (const std::exception &e) {
            page.error = e.what();
        } catch (...) {
        }
        return false;
    }

    // Writes the pages that are next in order and ready. One thread at a
    // time does it; a page that becomes ready meanwhile is taken up by the
    // thread already writing.
    void WriteReady()
    {
        std::unique_lock lock(mutex_);
        if (writing_)
            return;
        writing_ = true;
        for (auto it = ready_.find(written_); it != ready_.end(); it = ready_.find(written_)) {
            Page page = std::move(it->second);
            ready_.erase(it);
            ++written_;
            if (!failed_) {
                lock.unlock();
                const bool ok = page.ok && Write(page);
                lock.lock();
                if (!ok) {
                    failed_ = true;
                    error_ = page.path + ": " + page.error;
                }
            }
            if (!page.picture.isNull())
                free_.push_back(std::move(page.picture));
            page.jpeg.clear();
            --inFlight_;
            settled_.notify_all();
        }
        writing_ = false;
    }

    const WriteHook &hook_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a page waits to be encoded, or stop
    std::condition_variable settled_; // a page was written or dropped
    std::vector<std::thread> threads_;
    std::deque<Page> queue_;
    std::map<int, Page> ready_; // encoded, by number, waiting for their turn
    std::vector<QImage> free_;
    int limit_ = 1;
    int inFlight_ = 0; // handed over, not yet written or dropped
    int submitted_ = 0;
    int written_ = 0; // number of the next page to write
    bool writing_ = false;
    bool failed_ = false;
    bool stop_ = false;
    std::string error_;
};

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
    {
        PageFileWriter writer(hooks.WritePage);
        try {
            for (int16_t page = 1; page <= pages && !writer.Failed(); ++page) {
                progress.Show("준비중" + std::to_string(page));
                view.CurrentPage = page;
                // Every picture is one sheet, also when the canvas has grown to
                // show a tall line; such a line is drawn smaller to fit it. The
                // canvas takes a picture of its own for each page, so that the
                // one drawn before can be encoded meanwhile.
                const int32_t sheetHeight = layout::OutputPageHeight(view);
                const QSize sheet(view.CanvasWidth, sheetHeight);
                canvas = writer.FreePicture(sheet,
                                            canvas.size() == sheet ? canvas.format() : QImage::Format_RGB32);
                if (canvas.isNull())
                    throw ExportFailure("canvas image could not be made");
                if (writer.Failed())
                    break;
                {
                    render::PainterTarget target(canvas);
                    const double fit = layout::PageFitScale(score, view, page);
                    if (fit < 1.0)
                        target.SetScale(float(view.CanvasWidth / fit), float(sheetHeight / fit));
                    render::DrawScorePage(score, view, render::kRenderScreen, target, page, window);
                }
                writer.Submit(canvas, PageImagePath(base, page));
            }
        } catch (const std::exception &e) {
            error = e.what();
            if (error.empty())
                error = "?";
        } catch (...) {
            error = "?";
        }
        // A page that failed to be written came before any that failed to
        // be drawn.
        const std::string writeError = writer.Finish();
        if (!writeError.empty())
            error = writeError;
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
