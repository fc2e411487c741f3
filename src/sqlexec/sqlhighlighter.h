// The colouring of the script window's editors: keywords, functions, PL/SQL words, numbers
// and quoted strings by the token classes of sqltext.h, bold in their setting's colour.
// Only blocks on screen (and those the user changes there) are coloured; the rest waits until
// it is scrolled into view, so a file of hundreds of thousands of lines opens at once. The
// colours are the layout's additional formats: the document's own character formats (a rich
// text file's) stay as they are and are what a save writes.
//   auto* h = new TSqlHighlighter(editor, lists, colours);   // a child of the editor
#pragma once

#include <QObject>
#include <QTextCharFormat>

#include "sqlexec/sqltext.h"

class QPlainTextEdit;
class QTextBlock;

namespace vlm::sqlexec {

struct SqlColours {
    QColor keyword, function, plsql, number, string;
};

class TSqlHighlighter : public QObject {
    Q_OBJECT
public:
    TSqlHighlighter(QPlainTextEdit* editor, const WordLists* lists, const SqlColours& colours);
    // Colours the blocks now on screen that are not coloured yet.
    void colourVisible();
    // Blocks coloured so far (tests and the benchmark).
    int colouredBlocks() const { return coloured_; }

private:
    struct Window {
        int first, last;   // block numbers on screen, with a margin either side
    };
    Window window() const;
    void changed(int position, int removed, int added);
    void colourBlock(QTextBlock& block);

    QPlainTextEdit* editor_;
    const WordLists* lists_;
    QTextCharFormat formats_[6];
    int coloured_ = 0;
};

}  // namespace vlm::sqlexec
