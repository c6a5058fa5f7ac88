#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
// Values are decoded per value (UTF-8, else GB18030), so SimpleIni passes bytes through.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <stdexcept>

namespace korvane {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QByteArray readBytes(const QString& path, bool* exists = nullptr)
{
    QFile f(path);
    if (exists)
        *exists = false;
    if (!f.open(QIODevice::ReadOnly))
        return {};
    if (exists)
        *exists = true;
    return f.readAll();
}

// CSimpleIniA is SimpleIni's case-blind flavour (CSimpleIniCaseA is the case-sensitive
// one). Multi-key loading keeps every duplicate so a lookup finds the first one, as the
// Windows profile functions do.
struct Loaded {
    CSimpleIniA ini{false, true, false};
};

void load(const QString& path, Loaded& out)
{
    QByteArray bytes = readBytes(path);
    if (bytes.startsWith(kBom))
        bytes.remove(0, kBom.size());
    out.ini.LoadData(bytes.constData(), size_t(bytes.size()));
}

QString decode(const char* raw)
{
    const QByteArray bytes(raw);
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    const bool utf8Valid = !utf8.hasError();
    // Many GBK pairs are also valid two-byte UTF-8 (营业 reads as two Cyrillic letters).
    // Accented Latin, Greek or Cyrillic text has no place in this file, so a value in
    // that range is taken as GB18030 when it decodes cleanly that way.
    const bool twoByteRange = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x80 && c.unicode() < 0x800;
    });
    if (utf8Valid && !twoByteRange)
        return text;
    // Files written by older installations are in the local Chinese code page.
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        const QString local = gb.decode(bytes);
        if (!gb.hasError() && !local.contains(QChar::ReplacementCharacter))
            return local;
        if (!utf8Valid)
            return local;
    }
    return utf8Valid ? text : QString::fromLatin1(bytes);
}

// SimpleIni folds ASCII letters only; bytes of a GBK name must not be folded.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArrayView trimmedView(QByteArrayView v)
{
    while (!v.isEmpty() && isIniSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isIniSpace(v.back()))
        v.chop(1);
    return v;
}

// One line of the file as SimpleIni's reader sees it.
struct IniLine {
    enum Kind { Other, Section, Key } kind = Other;
    QByteArrayView name;
    qsizetype valueStart = 0; // Key: offset of the value within the line
};

IniLine classify(QByteArrayView line)
{
    IniLine r;
    const QByteArrayView t = trimmedView(line);
    if (t.isEmpty() || t.front() == ';' || t.front() == '#')
        return r;
    if (t.front() == '[') {
        const qsizetype close = t.indexOf(']');
        if (close > 0) {
            r.kind = IniLine::Section;
            r.name = trimmedView(t.sliced(1, close - 1));
        }
        return r;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return r;
    r.name = trimmedView(line.first(eq));
    if (r.name.isEmpty())
        return r;
    r.kind = IniLine::Key;
    r.valueStart = eq + 1;
    while (r.valueStart < line.size() && (line[r.valueStart] == ' ' || line[r.valueStart] == '\t'))
        ++r.valueStart;
    return r;
}

QByteArray oneLine(const QString& value)
{
    // A line break in a value would start a new line of the file.
    QByteArray v = value.toUtf8();
    v.replace('\r', ' ').replace('\n', ' ');
    return v;
}

} // namespace

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    Loaded l;
    load(m_path, l);
    const char* v = l.ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
    return v ? decode(v) : defaultValue;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    Loaded l;
    load(m_path, l);
    return l.ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr) !=
           nullptr;
}

void IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& values)
{
    // The file is edited line by line so every line this call does not set (comments,
    // lines the reader skips, other encodings, the line ends) stays byte for byte.
    const QByteArray bytes = readBytes(m_path);
    const QByteArray eol = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QList<QByteArray> lines;
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', pos);
        end = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(pos, end - pos);
        pos = end;
    }
    auto lineEnd = [&](qsizetype i) {
        const QByteArray& line = lines[i];
        return line.endsWith("\r\n") ? QByteArray("\r\n")
               : line.endsWith('\n') ? QByteArray("\n")
                                     : QByteArray();
    };
    // The line without its line end and, on the first line, without the byte-order mark.
    auto text = [&](qsizetype i) {
        QByteArrayView v(lines[i]);
        v.chop(lineEnd(i).size());
        if (i == 0 && v.startsWith(kBom))
            v = v.sliced(kBom.size());
        return v;
    };
    auto terminate = [&](qsizetype i) {
        if (!lines[i].endsWith('\n'))
            lines[i] += eol;
    };

    const QByteArray sectionName = section.toUtf8();
    for (const auto& [key, value] : values) {
        const QByteArray keyName = key.toUtf8();
        // The reader takes the first entry of the key in any section of that name; a new
        // key goes after the last entry of the section's first occurrence.
        qsizetype header = -1, insertAfter = -1;
        bool inSection = false, inFirst = false, replaced = false;
        for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
            const QByteArrayView t = text(i);
            const IniLine l = classify(t);
            if (l.kind == IniLine::Section) {
                inSection = sameName(l.name, sectionName);
                inFirst = inSection && header < 0;
                if (inFirst)
                    header = insertAfter = i;
                continue;
            }
            if (!inSection || l.kind != IniLine::Key)
                continue;
            if (sameName(l.name, keyName)) {
                const qsizetype prefix = (t.data() - lines[i].constData()) + l.valueStart;
                lines[i] = lines[i].left(prefix) + oneLine(value) + lineEnd(i);
                replaced = true;
            } else if (inFirst) {
                insertAfter = i;
            }
        }
        if (replaced)
            continue;
        const QByteArray entry = keyName + '=' + oneLine(value) + eol;
        if (header >= 0) {
            terminate(insertAfter);
            lines.insert(insertAfter + 1, entry);
            continue;
        }
        if (!lines.isEmpty()) {
            terminate(lines.size() - 1);
            if (!trimmedView(text(lines.size() - 1)).isEmpty())
                lines << eol;
        }
        lines << '[' + sectionName + ']' + eol << entry;
    }

    QSaveFile out(m_path);
    auto failed = [&] {
        return std::runtime_error(
            ("cannot write " + m_path + ": " + out.errorString()).toStdString());
    };
    if (!out.open(QIODevice::WriteOnly))
        throw failed();
    for (const QByteArray& line : lines)
        out.write(line);
    if (!out.commit())
        throw failed();
}

} // namespace korvane
