/*
 * Turns the XML text of a report template into a ReportTemplate. parseTemplate() walks the
 * elements in a single pass, with small helpers reading attributes and supplying defaults, and
 * keeps a pointer to the open band to which objects are added. Order in the text matters: the
 * report element comes first, and its font is the default for the objects after it. The result is
 * built in a local value and handed over at the end, so a failed parse yields an empty template
 * and not a partial one.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace korvane::report {

namespace {

// Matches without regard to case. An unknown name leaves type untouched and returns false, which
// the parser turns into an error.
bool bandTypeFromName(const QString& name, BandType& type)
{
    static const QHash<QString, BandType> names{
        {QStringLiteral("reporttitle"), BandType::ReportTitle},
        {QStringLiteral("pageheader"), BandType::PageHeader},
        {QStringLiteral("masterdata"), BandType::MasterData},
        {QStringLiteral("groupheader"), BandType::GroupHeader},
        {QStringLiteral("groupfooter"), BandType::GroupFooter},
        {QStringLiteral("pagefooter"), BandType::PageFooter},
        {QStringLiteral("reportsummary"), BandType::ReportSummary}};
    const auto it = names.constFind(name.toLower());
    if (it == names.constEnd())
        return false;
    type = *it;
    return true;
}

// A missing, blank or non-numeric value gives the fallback without an error, so a mistyped length
// does not stop the parse.
double number(const QXmlStreamAttributes& a, const char* name, double fallback)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

// Blank or missing means the fallback; other text outside the four accepted words means false,
// even where the fallback is true.
bool flag(const QXmlStreamAttributes& a, const char* name, bool fallback)
{
    const QString v = a.value(QLatin1String(name)).toString().trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == u"true" || v == u"y" || v == u"1" || v == u"yes";
}

int alignment(const QXmlStreamAttributes& a)
{
    int h = Qt::AlignLeft, v = Qt::AlignVCenter;
    const QString ha = a.value(QLatin1String("align")).toString().toLower();
    if (ha == u"center")
        h = Qt::AlignHCenter;
    else if (ha == u"right")
        h = Qt::AlignRight;
    else if (ha == u"justify")
        h = Qt::AlignJustify;
    const QString va = a.value(QLatin1String("valign")).toString().toLower();
    if (va == u"top")
        v = Qt::AlignTop;
    else if (va == u"bottom")
        v = Qt::AlignBottom;
    return h | v;
}

// Builds the bit set from a comma list: "left, top" gives 1 | 2 = 3. Unknown words are skipped.
int frameSides(const QString& text)
{
    int sides = 0;
    for (const QString& part : text.toLower().split(u',', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == u"all")
            sides |= 15;
        else if (p == u"left")
            sides |= 1;
        else if (p == u"top")
            sides |= 2;
        else if (p == u"right")
            sides |= 4;
        else if (p == u"bottom")
            sides |= 8;
    }
    return sides;
}

// Sizes are portrait millimetres. An unknown or empty name leaves w and h alone, so the template's
// present size stays.
void pageSize(const QString& name, double& w, double& h)
{
    const QString n = name.toUpper();
    if (n == u"A5") {
        w = 148;
        h = 210;
    } else if (n == u"A4") {
        w = 210;
        h = 297;
    } else if (n == u"B5") {
        w = 176;
        h = 250;
    }
}

} // namespace

bool parseTemplate(const QString& text, ReportTemplate& out, QString* error)
{
    // Cleared before parsing, so that every failing return leaves the caller an empty template.
    out = ReportTemplate();
    ReportTemplate t;
    QXmlStreamReader xml(text);
    // Points into t.bands. Appending may move the list's elements, so the pointer is taken anew
    // right after each append; it is null between bands.
    ReportBand* band = nullptr;
    bool inReport = false;
    auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("第%1行: %2").arg(xml.lineNumber()).arg(message);
        return false;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"band") {
            band = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == u"report") {
            inReport = true;
            t.name = a.value(QLatin1String("name")).toString();
            if (a.hasAttribute(QLatin1String("font")))
                t.fontFamily = a.value(QLatin1String("font")).toString();
        } else if (!inReport) {
            return fail(QStringLiteral("模板必须以<report>开始"));
        } else if (name == u"page") {
            pageSize(a.value(QLatin1String("size")).toString(), t.pageWidth, t.pageHeight);
            // Explicit lengths override the named size, each on its own: size A4 with height 100
            // gives 210 x 100.
            t.pageWidth = number(a, "width", t.pageWidth);
            t.pageHeight = number(a, "height", t.pageHeight);
            // Swaps a portrait size only. A page already given as 297 x 210 with landscape stays
            // as it is.
            if (a.value(QLatin1String("orientation")).toString().toLower() == u"landscape" &&
                t.pageWidth < t.pageHeight)
                std::swap(t.pageWidth, t.pageHeight);
            const QStringList m =
                a.value(QLatin1String("margins")).toString().split(u',', Qt::SkipEmptyParts);
            // The order is left, top, right, bottom. With other than four non-empty parts the
            // margins keep their earlier values; a part that is no number counts as 0.
            if (m.size() == 4) {
                t.marginLeft = m[0].trimmed().toDouble();
                t.marginTop = m[1].trimmed().toDouble();
                t.marginRight = m[2].trimmed().toDouble();
                t.marginBottom = m[3].trimmed().toDouble();
            }
            if (t.pageWidth <= 0 || t.pageHeight <= 0)
                return fail(QStringLiteral("纸张大小不正确"));
        } else if (name == u"band") {
            ReportBand b;
            if (!bandTypeFromName(a.value(QLatin1String("type")).toString(), b.type))
                return fail(QStringLiteral("未知的区域类型 %1")
                                .arg(a.value(QLatin1String("type")).toString()));
            b.height = number(a, "height", 0);
            b.source = a.value(QLatin1String("source")).toString();
            b.field = a.value(QLatin1String("field")).toString();
            // These bands run over the rows of a source, so one without a source name is refused
            // here; group bands also need the field that separates the groups.
            if ((b.type == BandType::MasterData || b.type == BandType::GroupHeader ||
                 b.type == BandType::GroupFooter) &&
                b.source.isEmpty())
                return fail(QStringLiteral("数据区域缺少数据源"));
            if ((b.type == BandType::GroupHeader || b.type == BandType::GroupFooter) &&
                b.field.isEmpty())
                return fail(QStringLiteral("分组区域缺少分组字段"));
            t.bands.append(b);
            band = &t.bands.last();
        } else {
            ReportObject o;
            if (name == u"text")
                o.kind = ReportObject::Kind::Text;
            else if (name == u"line")
                o.kind = ReportObject::Kind::Line;
            else if (name == u"frame")
                o.kind = ReportObject::Kind::Frame;
            else if (name == u"picture")
                o.kind = ReportObject::Kind::Picture;
            else if (name == u"barcode")
                o.kind = ReportObject::Kind::Barcode;
            else
                return fail(QStringLiteral("未知的对象 %1").arg(name.toString()));
            // An object before the first band or after a closing band tag has nowhere to go.
            if (!band)
                return fail(QStringLiteral("对象必须在区域<band>之内"));
            o.x = number(a, "x", 0);
            o.y = number(a, "y", 0);
            o.w = number(a, "w", 0);
            o.h = number(a, "h", 0);
            // Resolved while parsing, so later code finds the family on the object itself and need
            // not look at the template.
            o.fontFamily = a.hasAttribute(QLatin1String("font"))
                               ? a.value(QLatin1String("font")).toString()
                               : t.fontFamily;
            o.fontSize = number(a, "size", 9);
            o.bold = flag(a, "bold", false);
            o.italic = flag(a, "italic", false);
            o.align = alignment(a);
            o.wordWrap = flag(a, "wrap", false);
            o.format = a.value(QLatin1String("format")).toString();
            o.frameSides = frameSides(a.value(QLatin1String("frame")).toString());
            o.lineWidth = number(a, "lineWidth", 0.2);
            if (a.hasAttribute(QLatin1String("color")))
                o.color = QColor(a.value(QLatin1String("color")).toString());
            if (a.hasAttribute(QLatin1String("fill")))
                o.fill = QColor(a.value(QLatin1String("fill")).toString());
            o.field = a.value(QLatin1String("field")).toString();
            if (a.hasAttribute(QLatin1String("type")))
                o.barcodeType = a.value(QLatin1String("type")).toString().toLower();
            o.showText = flag(a, "showText", true);
            // A frame without named sides, or with unknown ones only, gets all four. For other
            // kinds 0 stays and means no border.
            if (o.kind == ReportObject::Kind::Frame && o.frameSides == 0)
                o.frameSides = 15;
            if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode) {
                // Reads on to the object's end tag, taking in the text of nested elements, so the
                // main loop never sees those elements as objects.
                o.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // A barcode's data may stand in the element's text or, if that is blank, in the
                // data attribute.
                if (o.kind == ReportObject::Kind::Barcode && o.text.trimmed().isEmpty())
                    o.text = a.value(QLatin1String("data")).toString();
            }
            band->objects.append(o);
        }
    }
    // atEnd() is also true after a syntax error, so the loop ends the same way for broken and
    // complete text and the difference shows here.
    if (xml.hasError())
        return fail(xml.errorString());
    if (!inReport)
        return fail(QStringLiteral("模板必须以<report>开始"));
    out = t;
    return true;
}

// The bytes are decoded as UTF-8 whatever encoding the XML declaration names. A failed open leaves
// *error as the caller set it; a failed parse fills it.
ReportTemplate loadTemplateFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    ReportTemplate t;
    parseTemplate(QString::fromUtf8(f.readAll()), t, error);
    return t;
}

} // namespace korvane::report
