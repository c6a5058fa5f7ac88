// The business modules and functions of the venue (Sys_BuziType) as the window
// TFrmSys_MokuanVersion edits them, apart from the window: the two lists, the name limit
// and the save.
#pragma once

#include <QString>

namespace korvane {

class Dataset;

class BusinessTypes {
public:
    // The longest name the column holds.
    static constexpr int NameLength = 12;

    // The window's two datasets, which its grids show; made writable to Sys_BuziType.
    BusinessTypes(Dataset& qryMokuan, Dataset& qryVersion);

    // Modules ('m') and functions ('y', FDSQ, FDPD), each by show order then code.
    void open();
    // Drops whatever was typed and not saved.
    void close();

    static bool nameFits(const QString& name) { return name.size() <= NameLength; }
    // The caption of the first edited row whose name is too long ("场所名称" for a module,
    // "业务类型" for a function); empty when every edited name fits.
    QString tooLongNameCaption() const;

    // Posts the edited rows of both lists. Raises DbError when a row cannot be written;
    // that row keeps its unposted changes.
    void save();

private:
    Dataset& m_modules;
    Dataset& m_functions;
};

} // namespace korvane
