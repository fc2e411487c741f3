// Colouring of the SQL editors (see sqlhighlighter.h). A block's user state says whether its
// colours are current: 1 coloured; anything else (new, or changed while off screen) not yet.
// Tokens never span lines, so a block is coloured from its own text alone.
#include "sqlexec/sqlhighlighter.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace vlm::sqlexec {

namespace {
constexpr int kColoured = 1, kPending = 0;
// Blocks above and below the screen coloured with it, so a short scroll shows colours at once.
constexpr int kMargin = 64;
}  // namespace

TSqlHighlighter::TSqlHighlighter(QPlainTextEdit* editor, const WordLists* lists, const SqlColours& colours)
    : QObject(editor), editor_(editor), lists_(lists) {
    const QColor byClass[6] = {QColor(), colours.number, colours.string, colours.keyword, colours.function,
                               colours.plsql};
    for (int i = 1; i < 6; ++i) {
        formats_[i].setForeground(byClass[i]);
        formats_[i].setFontWeight(QFont::Bold);
    }
    // Emitted before the layout is told of the change, so colours set here are laid out with it.
    connect(editor_->document(), &QTextDocument::contentsChange, this, &TSqlHighlighter::changed);
    auto later = [this] { colourVisible(); };
    connect(editor_->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(editor_, &QPlainTextEdit::updateRequest, this, later);
}

TSqlHighlighter::Window TSqlHighlighter::window() const {
    // Without line wrap the scroll position is the number of the first block on screen.
    const int first = editor_->verticalScrollBar()->value();
    const int lineHeight = std::max(1, editor_->fontMetrics().lineSpacing());
    const int lines = editor_->viewport()->height() / lineHeight + 1;
    return {first - kMargin, first + lines + kMargin};
}

void TSqlHighlighter::colourBlock(QTextBlock& block) {
    QList<QTextLayout::FormatRange> ranges;
    const QString text = block.text();
    const int n = int(text.size());
    int start = 0;
    auto token = [&](int end) {
        if (end <= start) return;
        const TokenClass c = lists_->classify(text.mid(start, end - start).toStdString());
        if (c != TokenClass::None) ranges.push_back({start, end - start, formats_[int(c)]});
    };
    for (int i = 0; i < n; ++i) {
        if (isWordDelimiter(char32_t(text[i].unicode()))) {
            token(i);
            start = i + 1;
        }
    }
    token(n);
    block.setUserState(kColoured);
    ++coloured_;
    QTextLayout* layout = block.layout();
    if (ranges.isEmpty() && layout->formats().isEmpty()) return;
    layout->setFormats(ranges);
    editor_->document()->markContentsDirty(block.position(), block.length());
}

void TSqlHighlighter::changed(int position, int /*removed*/, int added) {
    if (!lists_) return;
    QTextDocument* doc = editor_->document();
    const Window w = window();
    QTextBlock b = doc->findBlock(position);
    const QTextBlock last = doc->findBlock(position + added);
    const int lastNumber = last.isValid() ? last.blockNumber() : doc->blockCount() - 1;
    for (int number = b.blockNumber(); b.isValid() && number <= lastNumber; b = b.next(), ++number) {
        if (number >= w.first && number <= w.last) colourBlock(b);
        else if (b.userState() == kColoured) b.setUserState(kPending);
    }
}

void TSqlHighlighter::colourVisible() {
    if (!lists_) return;
    const Window w = window();
    QTextBlock b = editor_->document()->findBlockByNumber(std::max(0, w.first));
    for (int number = b.blockNumber(); b.isValid() && number <= w.last; b = b.next(), ++number)
        if (b.userState() != kColoured) colourBlock(b);
}

}  // namespace vlm::sqlexec
