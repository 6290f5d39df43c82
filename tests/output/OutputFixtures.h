#pragma once

// Printing and page-export helpers: a score flowed into a chosen number of
// pages, a progress window that records what it was told and a print job
// that records on a recording target.

#include "common/FileSizeLimit.h"
#include "layout/FlowFixture.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ElementOrder.h"
#include "output/OutputProgress.h"
#include "output/PrintMusic.h"
#include "render/RecordingTarget.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace outputtest {

using namespace tavrino;

// Two staves far apart, with as many measures as make exactly `pages` pages.
inline flowtest::FlowScore PagesScore(int pages)
{
    for (int measures = 1; measures < 400; ++measures) {
        flowtest::FlowScore fs(2, measures, 4.0f, 916, 1311, 30, 30);
        layout::SetScaleUnits(fs.view, 1.0);
        fs.view.CanvasWidth = 916;
        fs.view.CanvasHeight = 1311;
        layout::LayoutPages(fs.score, fs.view);
        if (fs.view.PageCount == pages)
            return fs;
    }
    throw std::runtime_error("no score of that many pages");
}

// Twelve staves 10/10 apart: a line taller than the sheet, so every page
// holds one line. The canvas has grown to show it, as the window's does; a
// quarter note stands on the first and on the last staff of each measure.
inline flowtest::FlowScore TallLineScore(int measures = 4)
{
    flowtest::FlowScore fs(12, measures, 8.0f, 916, 1311, 10, 10);
    layout::SetScaleUnits(fs.view, 1.0);
    fs.view.CanvasWidth = 916;
    fs.view.CanvasHeight = 1311;
    fs.view.PageHeight = 1311;
    layout::ResizeBgPic(fs.score, fs.view);
    for (int16_t m = 1; m <= measures; ++m)
        for (int16_t staff : {int16_t(1), int16_t(12)}) {
            const int32_t e = test::AppendNote(fs.score, staff, m, 1.0f);
            fs.score.NoteData.back().Y = -6;
            model::PlaceElementInOrder(fs.score, e);
        }
    layout::LayoutPages(fs.score, fs.view);
    return fs;
}

struct RecordingProgress : output::OutputProgress
{
    std::vector<std::string> log;
    void Open() override { log.push_back("<open>"); }
    void Show(const std::string &text) override { log.push_back(text); }
    void Close() override { log.push_back("<close>"); }
};

// A print document on a recording target; can be told to fail at its n-th
// new page or at its end.
struct RecordingJob : output::PrintJob
{
    render::RecordingTarget target;
    int begins = 0, newPages = 0, ends = 0, aborts = 0;
    bool failBegin = false, failEnd = false;
    int failAtNewPage = 0; // 1-based; 0 never
    float scaleWidth = 0, scaleHeight = 0;
    // Index into target.Calls() where each page's drawing starts.
    std::vector<std::size_t> pageStarts;

    bool Begin(float w, float h) override
    {
        ++begins;
        scaleWidth = w;
        scaleHeight = h;
        target.SetScale(w, h);
        pageStarts.push_back(0);
        return !failBegin;
    }
    render::RenderTarget &Target() override { return target; }
    // Each page's scale as the page's drawing began.
    std::vector<std::pair<float, float>> pageScales;
    void SetPageScale(float w, float h) override
    {
        if (pageScales.size() < pageStarts.size())
            pageScales.emplace_back(w, h);
        target.SetScale(w, h);
    }
    bool NewPage() override
    {
        ++newPages;
        pageStarts.push_back(target.Calls().size());
        return newPages != failAtNewPage;
    }
    bool End() override
    {
        ++ends;
        return !failEnd;
    }
    void Abort() override { ++aborts; }
    std::string Error() const override { return "paper jam"; }
};

// Makes the printer usable (or not) for the tests in its scope.
struct PrinterScope
{
    layout::PrinterProbe previous;
    explicit PrinterScope(bool available, model::ScoreView &view)
    {
        previous = layout::SetPrinterProbe([available]() -> std::optional<layout::PrinterPage> {
            if (!available)
                return std::nullopt;
            return layout::PrinterPage{4760.0, 6779.0};
        });
        layout::ProbePrinter(view);
    }
    ~PrinterScope() { layout::SetPrinterProbe(std::move(previous)); }
};

// A file-size limit that makes writes fail as on a full disk.
using tavrino::test::FileSizeLimit;

} // namespace outputtest
