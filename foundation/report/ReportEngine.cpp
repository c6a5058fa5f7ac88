/*
 * Lays a template out over datasets into pages of positioned items, and paints, searches, stores
 * and reloads those pages. A Layouter walks the master rows, places bands from top to bottom and
 * evaluates the bracketed expressions of each object at the moment it is placed. The finished
 * pages hold plain text and images, so painting and saving need neither the template nor the
 * datasets. Positions stay in millimetres until a page is painted. The page count is known last,
 * so a marker stands in for it until layout has ended.
 */
#include "ReportEngine.h"

#include "Barcode.h"
#include "db/Dataset.h"
#include "db/Money.h"
#include "services/TextServices.h"

#include <QDataStream>
#include <QPainter>

namespace korvane::report {

// ---------------------------------------------------------------------------------------
// Data sources

void ReportData::add(const QString& name, const Dataset* dataset)
{
    // Names are folded to lower case here and in source(), so templates may spell them in any
    // case. The pointer is stored, not the rows, so the dataset has to stay alive until the report
    // is prepared.
    m_sources.insert(name.toLower(), dataset);
}

const Dataset* ReportData::source(const QString& name) const
{
    return m_sources.value(name.toLower(), nullptr);
}

void ReportData::setVariable(const QString& name, const QString& value)
{
    m_variables.insert(name.toLower(), value);
}

bool ReportData::hasVariable(const QString& name) const
{
    // Tells a variable set to empty text from one that was never set; the parser reports the
    // latter as an error.
    return m_variables.contains(name.toLower());
}

QString ReportData::variable(const QString& name) const
{
    return m_variables.value(name.toLower());
}

namespace {

// Marks where the page count goes; replaced once every page is laid out.
const QString kTotalPagesMark = QStringLiteral("\x01TotalPages\x01");

// ---------------------------------------------------------------------------------------
// Expressions: [Source."Field"], [SUM(Source."Field")], [SUM(Source."A" * Source."B")]
// (row by row, an empty factor counting as 1, so money in a kind sums with its rate),
// [COUNT(Source)],
// [MoneyInWords(expr)], [Page], [TotalPages], [Line], [Date], [Time], [DateTime],
// 'text' and numbers.

struct Value {
    // The result is in money when isMoney is set and in v otherwise. A non-empty error takes
    // precedence over both.
    QVariant v;
    bool isMoney = false;
    Money money;
    QString error;
};

// Says where in the report an expression is evaluated. With the defaults no source is the master,
// so a field reads its dataset's own current row and SUM runs over all rows.
struct EvalContext {
    const ReportData* data = nullptr;
    QString masterSource; // lower case
    int masterRow = -1;
    // The end is exclusive: a group made of rows 3, 4 and 5 has rangeFrom 3 and rangeTo 6.
    int rangeFrom = 0, rangeTo = -1; // rows SUM adds up on the master source; -1 all
    int page = 1;
    int line = 0; // 1-based number of the master row
};

// Evaluates while it reads, without building a tree. It keeps references to the text and the
// context, so both must outlive it, and the position is never reset, so one parser serves one
// expression.
class ExprParser {
public:
    ExprParser(const QString& text, const EvalContext& ctx) : s(text), c(ctx) {}

    Value parse()
    {
        Value v = expr();
        skip();
        // Text left over after a complete expression is an error: in [Page 2] the name is read,
        // the 2 remains, and the whole expression is reported.
        if (v.error.isEmpty() && pos < s.size())
            v.error = QStringLiteral("表达式错误 %1").arg(s);
        return v;
    }

private:
    const QString& s;
    const EvalContext& c;
    qsizetype pos = 0;

    void skip()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    // Letters are tested by Unicode class, so Chinese names work, and '#' is allowed for forms
    // such as Page#. An empty result means that no name starts here.
    QString ident()
    {
        skip();
        const qsizetype start = pos;
        while (pos < s.size() && (s[pos].isLetterOrNumber() || s[pos] == u'_' || s[pos] == u'#'))
            ++pos;
        return s.mid(start, pos - start);
    }
    // Without a match just blanks are consumed, so callers can probe for an optional sign and then
    // try something else.
    bool eat(QChar ch)
    {
        skip();
        if (pos < s.size() && s[pos] == ch) {
            ++pos;
            return true;
        }
        return false;
    }
    static Value err(const QString& e)
    {
        Value v;
        v.error = e;
        return v;
    }

    // Source."Field" or Source.Field after the source's name was read.
    bool fieldName(QString& field)
    {
        if (!eat(u'.'))
            return false;
        skip();
        // Quotes allow field names with blanks or signs that ident() would stop at.
        if (pos < s.size() && s[pos] == u'"') {
            const qsizetype end = s.indexOf(u'"', pos + 1);
            if (end < 0)
                return false;
            field = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            field = ident();
        }
        return !field.isEmpty();
    }

    const Dataset* sourceOf(const QString& name, Value& error) const
    {
        const Dataset* ds = c.data ? c.data->source(name) : nullptr;
        if (!ds)
            error = err(QStringLiteral("未知数据源 %1").arg(name));
        return ds;
    }

    // The master source is read at the row being laid out. Any other source is read at its own
    // current row, or at row 0 when it has none.
    int rowOf(const QString& source, const Dataset& ds) const
    {
        if (source.toLower() == c.masterSource && c.masterRow >= 0)
            return c.masterRow;
        return ds.row() >= 0 ? ds.row() : 0;
    }

    // The dataset of source.name; null, with the error in error, when the source or the
    // field is unknown.
    const Dataset* sourceWithField(const QString& source, const QString& name, Value& error)
    {
        const Dataset* ds = sourceOf(source, error);
        if (ds && !ds->hasField(name)) {
            error = err(QStringLiteral("未知字段 %1.\"%2\"").arg(source, name));
            return nullptr;
        }
        return ds;
    }

    Value field(const QString& source, const QString& name)
    {
        Value e;
        const Dataset* ds = sourceWithField(source, name, e);
        if (!ds)
            return e;
        Value v;
        const int row = rowOf(source, *ds);
        // An empty dataset gives row 0 with a row count of 0. The value then stays invalid and
        // prints as nothing, which is not treated as an error.
        if (row < ds->rowCount())
            v.v = ds->valueAt(row, name);
        return v;
    }

    Value sum(const QString& source, const QString& name, const QString& factor = {})
    {
        Value e;
        const Dataset* ds = sourceWithField(source, name, e);
        // Both fields are checked before the loop, so a misspelt factor is reported instead of
        // silently counting as 1.
        if (!ds || (!factor.isEmpty() && !sourceWithField(source, factor, e)))
            return e;
        int from = 0, to = ds->rowCount();
        // The range applies to the master source alone; a sum over another source in the same band
        // covers all its rows.
        if (source.toLower() == c.masterSource && c.rangeTo >= 0) {
            from = c.rangeFrom;
            to = std::min(c.rangeTo, ds->rowCount());
        }
        Money total;
        for (int r = from; r < to; ++r) {
            const Money m = Money::fromVariant(ds->valueAt(r, name));
            if (factor.isEmpty()) {
                total += m;
                continue;
            }
            // With the rows (100, 2) and (50, empty) the total is 100 * 2 + 50 = 250.
            const QVariant f = ds->valueAt(r, factor);
            total +=
                f.isNull() || f.toString().trimmed().isEmpty() ? m : m.times(Money::fromVariant(f));
        }
        Value v;
        v.isMoney = true;
        v.money = total;
        return v;
    }

    Value expr()
    {
        skip();
        if (pos >= s.size())
            return err(QStringLiteral("空表达式"));
        // There is no escape for a quote inside the text; the next single quote ends it.
        if (s[pos] == u'\'') {
            const qsizetype end = s.indexOf(u'\'', pos + 1);
            if (end < 0)
                return err(QStringLiteral("表达式错误 %1").arg(s));
            Value v;
            v.v = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            return v;
        }
        // A leading minus belongs to the number. Apart from the '*' inside SUM there are no
        // arithmetic operators.
        if (s[pos].isDigit() || s[pos] == u'-') {
            const qsizetype start = pos++;
            while (pos < s.size() && (s[pos].isDigit() || s[pos] == u'.'))
                ++pos;
            Value v;
            v.isMoney = true;
            v.money = Money::fromString(s.mid(start, pos - start));
            return v;
        }
        // What follows the name decides its meaning: '(' makes it a function, '.' a data source,
        // and anything else a built-in name or a variable.
        const QString name = ident();
        if (name.isEmpty())
            return err(QStringLiteral("表达式错误 %1").arg(s));
        const QString lower = name.toLower();
        if (eat(u'(')) {
            Value result;
            if (lower == u"sum") {
                const QString source = ident();
                QString f;
                if (!fieldName(f))
                    return err(QStringLiteral("SUM 需要 数据源.\"字段\""));
                QString factor;
                if (eat(u'*')) {
                    // Both factors come from the one source, row by row.
                    if (ident().toLower() != source.toLower() || !fieldName(factor))
                        return err(QStringLiteral("SUM 的乘数需要同一数据源.\"字段\""));
                }
                result = sum(source, f, factor);
            } else if (lower == u"count") {
                const QString source = ident();
                Value e;
                const Dataset* ds = sourceOf(source, e);
                if (!ds)
                    return e;
                // Follows the same range as SUM: with rangeFrom 3 and rangeTo 6 on the master
                // source the count is 3.
                result.v = (c.masterSource == source.toLower() && c.rangeTo >= 0)
                               ? std::min(c.rangeTo, ds->rowCount()) - c.rangeFrom
                               : ds->rowCount();
            } else if (lower == u"moneyinwords") {
                // The argument is a full expression, so MoneyInWords(SUM(Pay."Money")) works. An
                // error inside it is passed on unchanged.
                const Value inner = expr();
                if (!inner.error.isEmpty())
                    return inner;
                result.v = MoneyInWords(inner.isMoney ? inner.money : Money::fromVariant(inner.v));
            } else {
                return err(QStringLiteral("未知函数 %1").arg(name));
            }
            // The error of the function itself is returned before the bracket is checked, so it is
            // not hidden by a message about a missing bracket.
            if (!result.error.isEmpty())
                return result;
            if (!eat(u')'))
                return err(QStringLiteral("缺少右括号 %1").arg(s));
            return result;
        }
        skip();
        if (pos < s.size() && s[pos] == u'.') {
            QString f;
            if (!fieldName(f))
                return err(QStringLiteral("表达式错误 %1").arg(s));
            return field(name, f);
        }
        // Built-in names are tested first, so a variable called date or page cannot be reached
        // from a template.
        Value v;
        if (lower == u"page" || lower == u"page#")
            v.v = c.page;
        else if (lower == u"totalpages" || lower == u"totalpages#")
            v.v = kTotalPagesMark;
        else if (lower == u"line" || lower == u"line#")
            v.v = c.line;
        else if (lower == u"date")
            v.v = c.data ? c.data->now.date() : QDate();
        else if (lower == u"time")
            v.v = c.data ? c.data->now.time() : QTime();
        else if (lower == u"datetime")
            v.v = c.data ? c.data->now : QDateTime();
        else if (c.data && c.data->hasVariable(name))
            v.v = c.data->variable(name);
        else
            return err(QStringLiteral("未知变量 %1").arg(name));
        return v;
    }
};

// Counts the characters after the first dot: "0.00" gives 2, "0.##" gives 2 and "0" gives 0.
int decimalsOf(const QString& format)
{
    if (format.compare(u"money", Qt::CaseInsensitive) == 0)
        return 2;
    const qsizetype dot = format.indexOf(u'.');
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

// A format made up solely of 0, #, dot and comma is numeric, so "0.00" is and "yyyy-MM-dd" is not.
// An empty format is not numeric either, which leaves the choice to the type of the value.
bool isNumberFormat(const QString& format)
{
    if (format.compare(u"money", Qt::CaseInsensitive) == 0)
        return true;
    for (const QChar ch : format)
        if (ch != u'0' && ch != u'#' && ch != u'.' && ch != u',')
            return false;
    return !format.isEmpty();
}

QString formatValue(const Value& v, const QString& format)
{
    if (isNumberFormat(format)) {
        const Money m = v.isMoney ? v.money : Money::fromVariant(v.v);
        // An invalid value, such as field() returns for a row beyond the data, prints as nothing
        // instead of as a zero amount.
        if (!v.isMoney && v.v.toString().trimmed().isEmpty() && !v.v.canConvert<double>())
            return {};
        QString t = m.toString(decimalsOf(format));
        // "0.##": decimals only as far as the value needs them.
        if (format.indexOf(u'.') >= 0 && format.mid(format.indexOf(u'.')).contains(u'#') &&
            t.contains(u'.'))
            while (t.endsWith(u'0') || t.endsWith(u'.')) {
                // Trimming has to stop once the dot is gone, or zeros of the whole number would go
                // too. With "0.##", 12.50 becomes 12.5, and 100.00 becomes 100 and not 1.
                const bool dot = t.endsWith(u'.');
                t.chop(1);
                if (dot)
                    break;
            }
        return t;
    }
    if (v.isMoney) {
        // Without a format: as few decimals as the value needs.
        QString t = v.money.toString(4);
        // The dot is looked for again on each round, so 100.0000 ends as 100 and 2.5000 as 2.5.
        while (t.contains(u'.') && (t.endsWith(u'0') || t.endsWith(u'.')))
            t.chop(1);
        return t;
    }
    const QVariant& x = v.v;
    // Here the format is a Qt date pattern. For a value that is no date or time it has no effect.
    if (!format.isEmpty()) {
        if (x.typeId() == QMetaType::QDate)
            return x.toDate().toString(format);
        if (x.typeId() == QMetaType::QTime)
            return x.toTime().toString(format);
        if (x.typeId() == QMetaType::QDateTime)
            return x.toDateTime().toString(format);
    }
    switch (x.typeId()) {
    case QMetaType::QDate:
        return x.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return x.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return x.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding, so a stored 0.1 + 0.2 prints as 0.3.
        return QString::number(x.toDouble(), 'g', 15);
    default:
        return x.toString();
    }
}

QString errorText(const QString& error)
{
    return QStringLiteral("#错误: %1").arg(error);
}

// Replaces every [expression] of the text by its formatted value.
QString evaluateText(const QString& text, const QString& format, const EvalContext& ctx,
                     bool* failed = nullptr)
{
    // The text is scanned once from left to right and results are not scanned again, so brackets
    // that come from the data are printed as they are.
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'[', i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, open - i);
        // The closing bracket outside quotes.
        qsizetype close = -1;
        // Holds the quote sign that is open at the moment, or null. Because of it a ']' inside a
        // quoted field name or text does not end the expression.
        QChar quote;
        for (qsizetype k = open + 1; k < text.size(); ++k) {
            const QChar ch = text[k];
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (ch == u'"' || ch == u'\'') {
                quote = ch;
            } else if (ch == u']') {
                close = k;
                break;
            }
        }
        // Without a closing bracket the rest is ordinary text and is printed including the '['.
        if (close < 0) {
            out += text.mid(open);
            break;
        }
        const QString expr = text.mid(open + 1, close - open - 1);
        const Value v = ExprParser(expr, ctx).parse();
        // An error is printed in place and the remaining text is still evaluated. The flag is only
        // ever set, so the caller must initialise it to false.
        if (!v.error.isEmpty()) {
            out += errorText(v.error);
            if (failed)
                *failed = true;
        } else {
            out += formatValue(v, format);
        }
        i = close + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Layout

double bandHeight(const ReportBand& b)
{
    // A positive height wins even when objects reach below it. Otherwise the lowest edge counts:
    // objects at y 2 with height 5 and at y 4 with height 6 give 10.
    if (b.height > 0)
        return b.height;
    double h = 0;
    for (const ReportObject& o : b.objects)
        h = std::max(h, o.y + std::max(o.h, 0.0));
    return h;
}

// One master band with its groups. The position in headers is the group level, and footers has to
// stay the same length so that one index serves both. The bands are pointers into the template.
struct Section {
    const ReportBand* master = nullptr;
    QList<const ReportBand*> headers; // outer first
    QList<const ReportBand*> footers; // same order as headers; null where none
};

// Builds one report: pages and the vertical position accumulate in the members, so run() is meant
// for a single call per object. The usual step is ensureSpace() followed by place(), since place()
// itself does not check whether the band fits.
class Layouter {
public:
    Layouter(const ReportTemplate& t, const ReportData& d) : tpl(t), data(d) {}

    PreparedReport run()
    {
        // Of the bands a report has once, the first of each type counts.
        title = firstBand(BandType::ReportTitle);
        pageHeader = firstBand(BandType::PageHeader);
        pageFooter = firstBand(BandType::PageFooter);
        const ReportBand* summary = firstBand(BandType::ReportSummary);
        QList<Section> sections;
        for (const ReportBand& b : tpl.bands)
            if (b.type == BandType::MasterData)
                sections.append(Section{&b, {}, {}});
        // Groups belong to the master band of their source; footers pair with the header
        // of the same field.
        for (Section& s : sections) {
            // Nesting follows the order of the header bands in the template, the first one being
            // the outermost group.
            for (const ReportBand& b : tpl.bands)
                if (b.type == BandType::GroupHeader &&
                    b.source.compare(s.master->source, Qt::CaseInsensitive) == 0) {
                    s.headers.append(&b);
                    // The search runs to the end, so of several matching footers the last one is
                    // kept. A null is appended as well, to keep the two lists aligned.
                    const ReportBand* footer = nullptr;
                    for (const ReportBand& f : tpl.bands)
                        if (f.type == BandType::GroupFooter &&
                            f.source.compare(b.source, Qt::CaseInsensitive) == 0 &&
                            f.field.compare(b.field, Qt::CaseInsensitive) == 0)
                            footer = &f;
                    s.footers.append(footer);
                }
        }
        if (tpl.isEmpty())
            return {};

        // The first page starts before any row is looked at, so a report over empty data still has
        // a page with its title and header.
        startPage();
        for (const Section& s : sections)
            runSection(s);
        if (summary) {
            // No master source is set here, so sums in the summary cover all rows of whichever
            // source they name.
            EvalContext ctx = baseContext();
            ensureSpace(bandHeight(*summary));
            ctx.page = pageNo();
            place(*summary, ctx);
        }
        // ensureSpace() ends a page only when another one follows, so the last page gets its
        // footer here.
        endPage();

        const QString total = QString::number(out.pageCount());
        for (PreparedPage& p : out.pages)
            for (PageItem& item : p.items)
                item.text.replace(kTotalPagesMark, total);
        return out;
    }

private:
    const ReportTemplate& tpl;
    const ReportData& data;
    const ReportBand* title = nullptr;
    const ReportBand* pageHeader = nullptr;
    const ReportBand* pageFooter = nullptr;
    PreparedReport out;
    // Top edge of the next band, in millimetres from the top of the page.
    double y = 0;
    double contentTop = 0; // y below the headers of the current page
    // The master rows placed on the current page, for the page footer's sums.
    QString pageSource;
    // The end is exclusive; equal values mean that no master row has been placed on this page yet.
    int pageRowFrom = 0, pageRowTo = 0;
    // The section being laid out, so a new page can repeat nothing else but headers.
    QString curSource;
    // Row about to be placed, or -1 outside the row loop.
    int curRow = -1;

    const ReportBand* firstBand(BandType type) const
    {
        for (const ReportBand& b : tpl.bands)
            if (b.type == type)
                return &b;
        return nullptr;
    }

    // Pages are appended when they start, so the list size is the 1-based number of the current
    // page.
    int pageNo() const { return int(out.pages.size()); }
    double limit() const
    {
        // A page height of 297 with a bottom margin of 10 and a footer of 8 leaves bands room down
        // to 279.
        return tpl.pageHeight - tpl.marginBottom - (pageFooter ? bandHeight(*pageFooter) : 0);
    }

    EvalContext baseContext() const
    {
        EvalContext c;
        c.data = &data;
        c.page = pageNo();
        return c;
    }

    void startPage()
    {
        PreparedPage p;
        p.width = tpl.pageWidth;
        p.height = tpl.pageHeight;
        out.pages.append(p);
        y = tpl.marginTop;
        // Taken after the page was appended, so that its page number is that of the new page.
        EvalContext ctx = baseContext();
        // On a page begun in the middle of a section, header fields read the row that caused the
        // break.
        ctx.masterSource = curSource.toLower();
        ctx.masterRow = curRow;
        if (title && out.pages.size() == 1)
            place(*title, ctx);
        if (pageHeader)
            place(*pageHeader, ctx);
        contentTop = y;
        pageSource = curSource;
        // The range starts empty at the current row; runSection() extends it as rows are placed.
        pageRowFrom = pageRowTo = std::max(curRow, 0);
    }

    void endPage()
    {
        if (!pageFooter)
            return;
        EvalContext ctx = baseContext();
        // Sums in a page footer cover the rows of this page: if it holds rows 20 to 39, the range
        // is 20 to 40 and COUNT gives 20.
        ctx.masterSource = pageSource.toLower();
        ctx.rangeFrom = pageRowFrom;
        ctx.rangeTo = pageRowTo;
        // The footer sits at a fixed distance from the paper's lower edge, however far the bands
        // reached; limit() has kept this strip free.
        y = tpl.pageHeight - tpl.marginBottom - bandHeight(*pageFooter);
        place(*pageFooter, ctx);
    }

    // The small tolerance absorbs rounding from adding up heights, so a band that fits exactly is
    // not pushed to the next page.
    void ensureSpace(double h)
    {
        // A band taller than a whole page goes where it is rather than looping.
        if (y + h > limit() + 1e-6 && y > contentTop + 1e-6) {
            // The footer has to come first, because startPage() resets the row range that its sums
            // use.
            endPage();
            startPage();
        }
    }

    void runSection(const Section& s)
    {
        const Dataset* ds = data.source(s.master->source);
        // A source that was not added counts as empty: the section prints nothing and no error is
        // raised.
        const int n = ds ? ds->rowCount() : 0;
        curSource = s.master->source;
        // On a page shared by two sections, the footer's sums follow the later one from here on.
        pageSource = curSource;
        pageRowFrom = pageRowTo = 0;
        const int levels = int(s.headers.size());
        QStringList keys(levels);
        QList<int> groupStart(levels, 0);
        const double detailH = bandHeight(*s.master);
        for (int r = 0; r < n; ++r) {
            curRow = r;
            // Finds the outermost level whose key changed; all levels inside it restart as well.
            // Going from keys (A, 1) to (B, 1) gives 0, so the inner group is closed and opened
            // again although its own key is the same.
            int changed = levels;
            for (int g = 0; g < levels; ++g) {
                // Keys are compared as text with the previous row only, so the rows must arrive
                // sorted by the group fields; a key that returns later opens another group. A
                // missing field gives an empty key on each row, and therefore no change at that
                // level.
                const QString key = ds->hasField(s.headers[g]->field)
                                        ? ds->valueAt(r, s.headers[g]->field).toString()
                                        : QString();
                if (r == 0 || key != keys[g]) {
                    changed = g;
                    break;
                }
            }
            // The old groups must be closed before groupStart is overwritten below, since their
            // footers sum from those starts.
            if (r > 0 && changed < levels)
                closeGroups(s, changed, groupStart, r);
            for (int g = changed; g < levels; ++g) {
                keys[g] = ds->hasField(s.headers[g]->field)
                              ? ds->valueAt(r, s.headers[g]->field).toString()
                              : QString();
                groupStart[g] = r;
                // Room for one detail row is asked for together with the header, so that a header
                // does not end a page with its first row on the next.
                ensureSpace(bandHeight(*s.headers[g]) + detailH);
                place(*s.headers[g], rowContext(s, r, r, n));
            }
            ensureSpace(detailH);
            // Tested after ensureSpace(), which may have begun a new page with an empty range. The
            // first row placed on a page then sets its start.
            if (pageRowTo == pageRowFrom)
                pageRowFrom = r;
            // The range is the whole source, so a SUM in the master band gives the overall total
            // on each row and not a running one.
            place(*s.master, rowContext(s, r, 0, n));
            pageRowTo = r + 1;
        }
        // No further row follows to show a key change, so the groups still open are closed here.
        if (n > 0 && levels > 0)
            closeGroups(s, 0, groupStart, n);
        // A page break after the section must not read its last row as the current one.
        curRow = -1;
    }

    EvalContext rowContext(const Section& s, int row, int from, int to) const
    {
        EvalContext c = baseContext();
        c.masterSource = s.master->source.toLower();
        c.masterRow = row;
        c.line = row + 1;
        c.rangeFrom = from;
        c.rangeTo = to;
        return c;
    }

    // Footers of the levels from the given one inwards, innermost first.
    void closeGroups(const Section& s, int fromLevel, const QList<int>& groupStart, int endRow)
    {
        // The footer reads its fields from the last row of the group and sums from the group's
        // start. For rows 3 to 5, endRow is 6, fields come from row 5 and the sums cover rows 3, 4
        // and 5.
        for (int g = int(s.headers.size()) - 1; g >= fromLevel; --g) {
            const ReportBand* footer = s.footers[g];
            if (!footer)
                continue;
            ensureSpace(bandHeight(*footer));
            place(*footer, rowContext(s, endRow - 1, groupStart[g], endRow));
        }
    }

    void place(const ReportBand& band, EvalContext ctx)
    {
        // The context is a copy, so the page number can be set here for the page the band really
        // lands on.
        ctx.page = pageNo();
        PreparedPage& page = out.pages.last();
        for (const ReportObject& o : band.objects) {
            PageItem item;
            // Objects are placed relative to the left margin and the top of the band: with margin
            // 10 and y at 40, an object at (5, 2) lands at (15, 42).
            item.rect = QRectF(tpl.marginLeft + o.x, y + o.y, o.w, o.h);
            item.fontFamily = o.fontFamily;
            item.fontSize = o.fontSize;
            item.bold = o.bold;
            item.italic = o.italic;
            item.wordWrap = o.wordWrap;
            item.align = o.align;
            item.frameSides = o.frameSides;
            item.lineWidth = o.lineWidth;
            item.color = o.color;
            item.fill = o.fill;
            switch (o.kind) {
            case ReportObject::Kind::Text: {
                item.kind = PageItem::Kind::Text;
                bool failed = false;
                item.text = evaluateText(o.text, o.format, ctx, &failed);
                // The message is already part of the text; red makes it stand out on the page.
                if (failed)
                    item.color = Qt::red;
                break;
            }
            case ReportObject::Kind::Line:
                item.kind = PageItem::Kind::Line;
                break;
            case ReportObject::Kind::Frame:
                item.kind = PageItem::Kind::Frame;
                break;
            case ReportObject::Kind::Picture: {
                item.kind = PageItem::Kind::Picture;
                QString e = o.field.trimmed();
                // The field may be written with or without brackets; the parser expects the bare
                // expression.
                if (e.startsWith(u'[') && e.endsWith(u']'))
                    e = e.mid(1, e.size() - 2);
                const Value v = ExprParser(e, ctx).parse();
                if (!v.error.isEmpty()) {
                    item.kind = PageItem::Kind::Text;
                    item.text = errorText(v.error);
                    item.color = Qt::red;
                } else if (!v.v.isNull()) {
                    // Bytes that are no readable image give a null image, and paintPage() then
                    // draws nothing but the frame.
                    item.image = QImage::fromData(v.v.toByteArray());
                }
                break;
            }
            case ReportObject::Kind::Barcode:
                item.kind = PageItem::Kind::Barcode;
                item.barcodeType = o.barcodeType;
                item.showText = o.showText;
                {
                    bool failed = false;
                    item.text = evaluateText(o.text.trimmed(), o.format, ctx, &failed);
                    // A failed expression or an unknown type becomes a text item, so the message
                    // is printed and not encoded. Whether the data suits the symbology is found
                    // out later, when the page is painted.
                    if (failed || !isBarcodeType(o.barcodeType)) {
                        item.kind = PageItem::Kind::Text;
                        item.color = Qt::red;
                        if (!failed)
                            item.text =
                                errorText(QStringLiteral("未知的条码类型 %1").arg(o.barcodeType));
                    }
                }
                break;
            }
            page.items.append(item);
        }
        // The full band height is used even when the band has no objects, so an empty band with a
        // height works as spacing.
        y += bandHeight(band);
    }
};

// 0.1 mm: the unit the pages are painted in, so font sizes stay fine-grained.
constexpr double kUnit = 10.0;

QFont itemFont(const PageItem& item)
{
    QFont f(item.fontFamily.isEmpty() ? QStringLiteral("WenQuanYi Micro Hei") : item.fontFamily);
    // The painter is scaled to tenths of a millimetre, so the size is set in those units and not
    // in points, which would depend on the device. 9 pt is 9 * 25.4 / 72 = 3.175 mm, hence 32
    // units. Qt needs a pixel size above zero, which the lower bound ensures.
    f.setPixelSize(std::max(1, int(std::lround(item.fontSize * 25.4 / 72.0 * kUnit))));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    // Hinting fits glyphs to one pixel grid, which could change text widths between screen and
    // paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The sides are bits: 1 left, 2 top, 4 right and 8 bottom, so 15 draws a full frame and 3 the left
// and top edges.
void paintFrame(QPainter& p, const QRectF& r, int sides, const QPen& pen)
{
    p.setPen(pen);
    if (sides & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & 2)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & 4)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

PreparedReport prepareReport(const ReportTemplate& tpl, const ReportData& data)
{
    return Layouter(tpl, data).run();
}

void paintPage(QPainter& p, const PreparedPage& page, double pixelsPerMm)
{
    // The scale, pen and font set below are undone at the end, so a caller can go on with its own
    // painter state.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.scale(pixelsPerMm / kUnit, pixelsPerMm / kUnit);
    for (const PageItem& item : page.items) {
        const QRectF r(item.rect.x() * kUnit, item.rect.y() * kUnit, item.rect.width() * kUnit,
                       item.rect.height() * kUnit);
        // A red text keeps a black frame, so the colour of an error message does not spread to the
        // lines of a table.
        QPen pen(item.kind == PageItem::Kind::Text && item.color == Qt::red ? QColor(Qt::black)
                                                                            : item.color);
        // Qt draws a pen of width 0 one pixel wide at any scale; the minimum of 0.05 mm keeps thin
        // lines in proportion.
        pen.setWidthF(std::max(0.05, item.lineWidth) * kUnit);
        // Square caps extend the lines by half their width, which closes the corners where frame
        // sides meet.
        pen.setCapStyle(Qt::SquareCap);
        // The fill is painted first so that text, picture and frame lie on top of it.
        if (item.fill.isValid() && item.kind != PageItem::Kind::Line)
            p.fillRect(r, item.fill);
        switch (item.kind) {
        case PageItem::Kind::Line:
            p.setPen(pen);
            // The line is the diagonal of its rectangle, so a height of 0 gives a horizontal line
            // and a width of 0 a vertical one.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::Kind::Frame:
            paintFrame(p, r, item.frameSides, pen);
            break;
        case PageItem::Kind::Text: {
            p.setFont(itemFont(item));
            p.setPen(item.color);
            // An alignment of 0 stands for left and vertically centred.
            int flags = item.align ? item.align : int(Qt::AlignLeft | Qt::AlignVCenter);
            if (item.wordWrap)
                flags |= Qt::TextWordWrap;
            // Half a millimetre is kept free on the left and right, so that text does not touch
            // the frame.
            p.drawText(r.adjusted(0.5 * kUnit, 0, -0.5 * kUnit, 0), flags, item.text);
            if (item.frameSides)
                paintFrame(p, r, item.frameSides, pen);
            break;
        }
        case PageItem::Kind::Picture:
            if (!item.image.isNull()) {
                // The picture is fitted without distortion and centred: an image of 200 by 100 in
                // a square of 400 units becomes 400 by 200, with 100 units free above and below.
                QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2,
                                   s.width(), s.height()),
                            item.image);
            }
            if (item.frameSides)
                paintFrame(p, r, item.frameSides, pen);
            break;
        case PageItem::Kind::Barcode: {
            QString error;
            if (!paintBarcode(p, r, item.barcodeType, item.text, item.showText, itemFont(item),
                              &error)) {
                // Nothing was painted for the failed barcode, so the message has the rectangle to
                // itself.
                p.setFont(itemFont(item));
                p.setPen(Qt::red);
                p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap,
                           QStringLiteral("#错误: %1").arg(error));
            }
            break;
        }
        }
    }
    p.restore();
}

QImage renderPage(const PreparedPage& page, double dpi)
{
    // A width of 210 mm at 96 dpi is 210 * 96 / 25.4 = 793.7, hence 794 pixels.
    const double ppm = dpi / 25.4;
    QImage img(std::max(1, int(std::lround(page.width * ppm))),
               std::max(1, int(std::lround(page.height * ppm))), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new QImage has undefined content, so the paper colour has to be filled in before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, ppm);
    p.end();
    return img;
}

// The search starts at the given page and item, both included, so continuing after a hit means
// passing item + 1. Without a match page and item keep their values. Negative values start at the
// beginning.
bool PreparedReport::find(const QString& needle, int& page, int& item) const
{
    if (needle.isEmpty())
        return false;
    for (int pg = std::max(page, 0); pg < pageCount(); ++pg) {
        const QList<PageItem>& items = pages[pg].items;
        // The item offset holds for the starting page alone; later pages are searched from their
        // first item.
        for (int i = (pg == page ? std::max(item, 0) : 0); i < items.size(); ++i) {
            const PageItem& it = items[i];
            if ((it.kind == PageItem::Kind::Text || it.kind == PageItem::Kind::Barcode) &&
                it.text.contains(needle, Qt::CaseInsensitive)) {
                page = pg;
                item = i;
                return true;
            }
        }
    }
    return false;
}

namespace {
constexpr quint32 kPreparedMagic = 0x4B565052; // "KVPR"
// load() accepts this number alone, so a change to the stored fields needs a new one.
constexpr quint16 kPreparedVersion = 1;
} // namespace

bool PreparedReport::save(QIODevice& dev) const
{
    QDataStream out(&dev);
    // The fixed stream version keeps the encoding of Qt types the same whichever later Qt release
    // writes or reads the data; load() has to use the same one.
    out.setVersion(QDataStream::Qt_6_4);
    // Counts are written as 32-bit values, because the size type of the lists differs between
    // platforms. The order of the fields here and below must match load() exactly, as the stream
    // holds no names.
    out << kPreparedMagic << kPreparedVersion << qint32(pages.size());
    for (const PreparedPage& p : pages) {
        out << p.width << p.height << qint32(p.items.size());
        for (const PageItem& i : p.items)
            out << qint8(i.kind) << i.rect << i.text << i.fontFamily << i.fontSize << i.bold
                << i.italic << i.wordWrap << qint32(i.align) << qint32(i.frameSides) << i.lineWidth
                << i.color << i.fill << i.image << i.barcodeType << i.showText;
    }
    return out.status() == QDataStream::Ok;
}

bool PreparedReport::load(QIODevice& dev)
{
    QDataStream in(&dev);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = 0;
    in >> magic >> version >> count;
    if (magic != kPreparedMagic || version != kPreparedVersion || count < 0)
        return false;
    // Pages are read into a local list first, so a failed load leaves the present report as it
    // was.
    QList<PreparedPage> read;
    // The status is checked on each round, so a stream that ends early stops the loop whatever
    // count it announced.
    for (qint32 n = 0; n < count && in.status() == QDataStream::Ok; ++n) {
        PreparedPage p;
        qint32 items = 0;
        in >> p.width >> p.height >> items;
        for (qint32 k = 0; k < items && in.status() == QDataStream::Ok; ++k) {
            PageItem i;
            qint8 kind = 0;
            qint32 align = 0, sides = 0;
            in >> kind >> i.rect >> i.text >> i.fontFamily >> i.fontSize >> i.bold >> i.italic >>
                i.wordWrap >> align >> sides >> i.lineWidth >> i.color >> i.fill >> i.image >>
                i.barcodeType >> i.showText;
            i.kind = PageItem::Kind(kind);
            i.align = align;
            i.frameSides = sides;
            p.items.append(i);
        }
        read.append(p);
    }
    // Data cut off in the middle of a page ends up here and is refused as a whole.
    if (in.status() != QDataStream::Ok)
        return false;
    pages = read;
    return true;
}

} // namespace korvane::report
