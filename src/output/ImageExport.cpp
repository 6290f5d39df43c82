#include "output/ImageExport.h"

#include "layout/LineHeaders.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/AddressRoom.h"
#include "model/PathNames.h"
#include "model/Rounding.h"
#include "model/WriteErrors.h"
#include "platform/JpegFile.h"
#include "platform/PagePicture.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QByteArray>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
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

// Draws, encodes and writes the pages. Pages are drawn and encoded on as
// many threads as the machine has cores, all reading the one score, each
// with the view and window of its page and draw flags of its own. Pages go
// out in batches: while a batch is being drawn the calling thread waits, and
// between batches, when nothing is drawn, it shows the progress of the next
// batch's pages (the user interface may then change the score) and makes the
// score ready for them. The thread that drew a page encodes it and writes
// its file under a temporary name; the files are put in place (renamed)
// in page order once every page is written, and once a page has failed no
// later one is drawn and none is put in place (pages already written are
// dropped, their temporary files removed). A picture is used again as soon as its page is encoded (with a
// write hook: written), so only about one picture per thread is in memory.
class PageExport
{
public:
    using WriteHook = std::function<bool(const QImage &, const std::string &, std::string *)>;

    PageExport(model::Score &score, const model::ScoreView &view, const render::PageSymbolsWindow &window,
               QSize sheet, QImage::Format format, std::string base, const WriteHook &hook)
        : score_(score), view_(view), window_(window), sheet_(sheet), format_(format), base_(std::move(base)),
          hook_(hook)
    {
    }

    ~PageExport() { Finish(false); }

    PageExport(const PageExport &) = delete;
    PageExport &operator=(const PageExport &) = delete;

    // Starts the drawing threads; with none to be had the calling thread
    // draws the pages itself.
    void Start(int pages)
    {
        lastPage_ = pages;
        // As many drawing threads as the address space has room for, each
        // with its picture, its stack and heap, and what its drawing asks of
        // the font, drawing and encoding libraries, which cannot live through
        // memory running out (they end the program, or hang it on a lock left
        // held); else the calling thread alone, without a thread's room. With
        // room for neither the export fails here, before they run at all.
        // The encoder's library is loaded first, so that the room is looked
        // for beside it.
        if (!hook_) {
            QByteArray loaded;
            QImage dot(1, 1, QImage::Format_RGB32);
            dot.fill(Qt::white);
            (void)platform::EncodeJpeg(dot, kPageJpegQuality, &loaded, nullptr);
        }
        int drawers = std::clamp(std::min(QThread::idealThreadCount(), pages), 1, kMaxDrawers);
        while (drawers > 1 && !model::AddressRoom(RoomFor(drawers, true)).Held())
            --drawers;
        const bool threaded = drawers > 1;
        if (!threaded && !model::AddressRoom(RoomFor(1, false)).Held())
            throw ExportFailure(model::SystemErrorText(ENOMEM));
        // The glyph layer registers its font with the font database: it is
        // loaded here, on the calling thread, before any page is drawn.
        (void)render::MusicGlyphs::Instance();
        try {
            for (int i = 0; threaded && i < drawers; ++i)
                threads_.emplace_back([this] { Draw(); });
        } catch (const std::system_error &) {
            // No more threads to be had: those started do the work.
        }
        const int count = std::max<int>(int(threads_.size()), 1);
        batch_ = 2 * count;
        limit_ = batch_ + count + 2;
        if (threads_.empty())
            own_ = std::make_unique<Drawer>();
    }

    // Waits until no page is being drawn and there is room for more pages;
    // returns how many pages the next batch may have, 0 once a page has
    // failed (later pages are not worth drawing).
    int WaitForBatch()
    {
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [this] { return failed_ || (undrawn_ == 0 && inFlight_ < limit_); });
        return failed_ ? 0 : std::min(batch_, limit_ - inFlight_);
    }

    // Hands over pages first..last to be drawn, encoded and written. Only
    // between WaitForBatch and here may the score change.
    void Submit(int first, int last)
    {
        render::PrepareScoreForPages(score_);
        clefs_.emplace(score_);
        {
            const std::lock_guard lock(mutex_);
            for (int page = first; page <= last; ++page) {
                if (!own_)
                    queue_.push_back(page);
                ++inFlight_;
                ++undrawn_;
            }
        }
        if (own_) {
            for (int page = first; page <= last; ++page)
                DrawAndHandOver(page, own_.get());
        } else {
            queued_.notify_all();
        }
    }

    // Waits until every page handed over is written or dropped and ends the
    // threads. Puts the pages in place when `whole` (the calling thread
    // handed over every page) and every page was written. Returns the
    // failure of the first page that failed ("" when none did).
    std::string Finish(bool whole)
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
        if (whole && error_.empty() && int(staged_.size()) == lastPage_)
            PutInPlace();
        // Pages not put in place leave the old files as they were.
        staged_.clear();
        return error_;
    }

    // The picture of the last page, once it is written; null before.
    QImage LastPage()
    {
        const std::lock_guard lock(mutex_);
        return lastPicture_;
    }

    // What the pages drawn before a failure, and the failed page, left in
    // their windows, in page order: as drawing them one after another on
    // `window` would have left it. After Finish.
    void HandBackTo(render::PageSymbolsWindow &window)
    {
        if (!anyCounted_)
            return;
        window.RedrawPending = 0;
        if (copyReady_)
            window.CopyReadyFlag = 1;
        window.PendingRenderMessages.insert(window.PendingRenderMessages.end(),
                                            std::make_move_iterator(messages_.begin()),
                                            std::make_move_iterator(messages_.end()));
    }

private:
    static constexpr int kMaxDrawers = 8;
    // What a page's drawing and encoding may ask beyond its picture; what a
    // thread of its own adds (its stack, and the heap the C library makes
    // for it); what loading the fonts may ask, once.
    static constexpr std::size_t kDrawingRoom = std::size_t(24) << 20;
    static constexpr std::size_t kThreadRoom = std::size_t(72) << 20;
    static constexpr std::size_t kFontRoom = std::size_t(16) << 20;

    // The room `drawers` drawers need, on threads of their own or not: the
    // fonts, theirs, and the last page's picture, which stays for the canvas.
    std::size_t RoomFor(int drawers, bool threads) const
    {
        const std::size_t picture =
            std::size_t(std::max(sheet_.width(), 0)) * std::size_t(std::max(sheet_.height(), 0)) * 4;
        return kFontRoom + std::size_t(drawers) * (picture + kDrawingRoom + (threads ? kThreadRoom : 0)) +
               picture;
    }

    // What a drawing thread changes while it draws and encodes a page,
    // besides the picture.
    struct Drawer
    {
        model::ScoreView view;
        render::PageSymbolsWindow window;
        render::DrawnFlags flags;
        QByteArray jpeg; // the encoder's output, its memory used again for every page
    };

    struct Page
    {
        int number = 0;
        QImage picture;            // kept until written for the hook and the last page
        platform::StagedFile file; // written and flushed, waiting to be put in place
        std::vector<render::RenderMessage> messages;
        bool copyReady = false;
        bool ok = true;
        std::string error; // the report's text when not ok
    };

    // Puts every staged page in place, in page order, once all of them are
    // written and each can go: a page that cannot leaves the old pages
    // whole. A step that still fails half-way is said with the pages it
    // made new.
    void PutInPlace()
    {
        std::size_t failed = 0, changed = 0;
        QString why;
        if (platform::StagedFile::CommitAll(staged_, failed, changed, &why))
            return;
        const int failedPage = int(failed) + 1;
        error_ = PageImagePath(base_, failedPage) + ": " + why.toStdString();
        if (changed == 0)
            return;
        if (const int whole = int(std::min(changed, failed)); whole > 0)
            error_ += "\n새 그림으로 바뀐 파일: " + PageImagePath(base_, 1) +
                      (whole > 1 ? " ~ " + PageImagePath(base_, whole) : std::string());
        if (changed > failed)
            error_ += "\n" + PageImagePath(base_, failedPage) + " 파일은 일부만 바뀌었을 수 있습니다";
        error_ += "\n다른 파일은 그대로입니다";
    }

    // A drawing thread: pages until there are no more.
    void Draw()
    {
        std::unique_ptr<Drawer> own;
        for (;;) {
            int page = 0;
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                page = queue_.front();
                queue_.pop_front();
            }
            if (!own) {
                try {
                    own = std::make_unique<Drawer>();
                } catch (const std::bad_alloc &) {
                    // The page fails (see DrawPage).
                }
            }
            DrawAndHandOver(page, own.get());
        }
    }

    void DrawAndHandOver(int number, Drawer *drawer)
    {
        Page page;
        page.number = number;
        bool skip = false;
        {
            const std::lock_guard lock(mutex_);
            skip = failed_;
        }
        if (!skip)
            DrawPage(page, drawer);
        {
            const std::lock_guard lock(mutex_);
            --undrawn_;
        }
        settled_.notify_all();
        if (!skip && page.ok && !hook_)
            EncodeAndStage(page, *drawer);
        {
            const std::lock_guard lock(mutex_);
            ready_.emplace(page.number, std::move(page));
        }
        WriteReady();
    }

    void DrawPage(Page &page, Drawer *own)
    {
        if (!own) {
            page.ok = false;
            page.error = std::bad_alloc().what();
            return;
        }
        Drawer &drawer = *own;
        try {
            // The page's view and window as they are now: small, and the
            // user interface may have changed them between batches.
            drawer.view = view_;
            drawer.view.CurrentPage = model::Saturate<int16_t>(page.number);
            drawer.window = window_;
            // What this page's drawing leaves, apart from the other pages'.
            drawer.window.PendingRenderMessages.clear();
            drawer.window.CopyReadyFlag = 0;
            page.picture = FreePicture();
            if (page.picture.isNull())
                throw ExportFailure(model::SystemErrorText(ENOMEM));
            // Every picture is one sheet, also when the canvas has grown to
            // show a tall line; such a line is drawn smaller to fit it.
            render::PainterTarget target(page.picture);
            const double fit = layout::PageFitScale(score_, drawer.view, page.number);
            if (fit < 1.0)
                target.SetScale(float(sheet_.width() / fit), float(sheet_.height() / fit));
            render::DrawScorePage(score_, drawer.view, render::kRenderScreen, target,
                                  model::Saturate<int16_t>(page.number), drawer.window, &drawer.flags,
                                  clefs_ ? &*clefs_ : nullptr);
        } catch (const std::exception &e) {
            page.ok = false;
            page.error = e.what();
        } catch (...) {
            page.ok = false;
        }
        if (!page.ok && page.error.empty())
            page.error = "?";
        page.messages = std::move(drawer.window.PendingRenderMessages);
        drawer.window.PendingRenderMessages.clear();
        page.copyReady = drawer.window.CopyReadyFlag != 0;
    }

    // A picture to draw a page on: a free one, else a new one.
    QImage FreePicture()
    {
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                QImage picture = std::move(free_.back());
                free_.pop_back();
                return picture;
            }
        }
        return platform::PagePicture(sheet_, format_);
    }

    void Recycle(QImage &picture)
    {
        if (picture.isNull())
            return;
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(picture));
        picture = QImage();
    }

    // Encodes the page and writes its file under a temporary name; Write
    // puts it in place when the page's turn comes. The disk's slow part, the
    // flush, so happens on every drawing thread at once.
    void EncodeAndStage(Page &page, Drawer &drawer)
    {
        const std::string path = PageImagePath(base_, page.number);
        try {
            QString why;
            page.ok = platform::EncodeJpeg(page.picture, kPageJpegQuality, &drawer.jpeg, &why) &&
                      page.file.Write(drawer.jpeg, QString::fromStdString(path), &why);
            if (!page.ok)
                page.error = path + ": " + why.toStdString();
        } catch (const std::exception &e) {
            page.ok = false;
            page.error = path + ": " + e.what();
        } catch (...) {
            page.ok = false;
            page.error = path + ": ?";
        }
        // Encoded, the picture can take the next page; the last one stays
        // for the canvas.
        if (page.number != lastPage_)
            Recycle(page.picture);
    }

    // Takes the page's staged file, or hands the picture to the hook.
    bool Write(Page &page)
    {
        const std::string path = PageImagePath(base_, page.number);
        std::string why;
        bool ok = false;
        try {
            if (hook_) {
                ok = hook_(page.picture, path, &why);
            } else {
                // Put in place with the others once every page is written.
                staged_.push_back(std::move(page.file));
                ok = true;
            }
        } catch (const std::exception &e) {
            why = e.what();
        } catch (...) {
        }
        if (!ok)
            page.error = path + ": " + why;
        return ok;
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
        for (auto it = ready_.find(nextToWrite_); it != ready_.end(); it = ready_.find(nextToWrite_)) {
            Page page = std::move(it->second);
            ready_.erase(it);
            ++nextToWrite_;
            if (!failed_) {
                lock.unlock();
                const bool ok = page.ok && Write(page);
                lock.lock();
                // The page was drawn, written or not: what its drawing left
                // counts.
                anyCounted_ = true;
                copyReady_ = copyReady_ || page.copyReady;
                messages_.insert(messages_.end(), std::make_move_iterator(page.messages.begin()),
                                 std::make_move_iterator(page.messages.end()));
                if (!ok) {
                    failed_ = true;
                    error_ = page.error;
                } else if (page.number == lastPage_) {
                    lastPicture_ = page.picture;
                }
            }
            if (!page.picture.isNull() && page.number != lastPage_)
                free_.push_back(std::move(page.picture));
            --inFlight_;
            settled_.notify_all();
        }
        writing_ = false;
    }

    model::Score &score_;                      // only read while pages are drawn
    std::optional<layout::HeaderClefs> clefs_; // found with the score's preparation, for every page
    const model::ScoreView &view_;
    const render::PageSymbolsWindow &window_;
    const QSize sheet_;
    const QImage::Format format_;
    const std::string base_;
    const WriteHook &hook_;
    int lastPage_ = 0;
    int batch_ = 1;
    int limit_ = 1;
    std::unique_ptr<Drawer> own_; // the calling thread's, when it draws

    std::mutex mutex_;
    std::condition_variable queued_;  // a page waits to be drawn, or stop
    std::condition_variable settled_; // a page was drawn, written or dropped
    std::vector<std::thread> threads_;
    std::deque<int> queue_;
    std::map<int, Page> ready_;                // drawn (or dropped), by number, waiting for their turn
    std::vector<platform::StagedFile> staged_; // written pages, in order, waiting for the last one
    std::vector<QImage> free_;
    QImage lastPicture_;
    int inFlight_ = 0;    // handed over, not yet written or dropped
    int undrawn_ = 0;     // handed over, not yet drawn or dropped
    int nextToWrite_ = 1; // number of the next page to write
    bool writing_ = false;
    bool failed_ = false;
    bool stop_ = false;
    std::string error_;
    bool anyCounted_ = false;
    bool copyReady_ = false;
    std::vector<render::RenderMessage> messages_;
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

    progress.Open();
    window.Options.GridChecked = false;

    // Every picture is one sheet (see DrawPage), in the canvas's format when
    // the canvas is one.
    const QSize sheet(view.CanvasWidth, layout::OutputPageHeight(view));
    const QImage::Format format = canvas.size() == sheet ? canvas.format() : QImage::Format_RGB32;
    std::string error;
    {
        PageExport run(score, view, window, sheet, format, base, hooks.WritePage);
        try {
            run.Start(pages);
            for (int first = 1, room = 0; first <= pages && (room = run.WaitForBatch()) > 0;) {
                const int last = std::min<int>(pages, first + room - 1);
                for (int page = first; page <= last; ++page)
                    progress.Show("준비중" + std::to_string(page));
                run.Submit(first, last);
                first = last + 1;
            }
        } catch (const std::exception &e) {
            error = e.what();
            if (error.empty())
                error = "?";
        } catch (...) {
            error = "?";
        }
        // A page that failed came before anything that failed here; after
        // either, no page is put in place.
        const std::string pageError = run.Finish(error.empty());
        if (!pageError.empty())
            error = pageError;
        // The canvas shows the last page, as after drawing the pages one by one.
        if (QImage last = run.LastPage(); !last.isNull())
            canvas = std::move(last);
        run.HandBackTo(window);
    }

    progress.Close();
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
