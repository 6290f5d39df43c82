#pragma once

// The small progress window of printing and page export, as the layout sees
// it: opened with an empty caption, told the text of each page (it repaints
// and lets the user interface handle its pending events), closed at the end.
// The shell's wait-message window implements it.

#include <string>

namespace tavrino::output {

class OutputProgress
{
public:
    virtual ~OutputProgress() = default;
    virtual void Open() = 0;
    virtual void Show(const std::string &utf8) = 0;
    virtual void Close() = 0;
};

} // namespace tavrino::output
