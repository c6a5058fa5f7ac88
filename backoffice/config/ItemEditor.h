// The editor of one catering or service item with its module tabs, per-unit prices and
// bindings. The item list hands over its own item dataset and the mode ("add" or "mod").
#pragma once

#include "ItemCatalog.h"
#include "ui/LogoForm.h"

#include <QHash>
#include <QPair>
#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmPub_NorItemDetail : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    TFrmPub_NorItemDetail(AppContext& ctx, Dataset& items, const QString& mode,
                          QWidget* parent = nullptr);
    ~TFrmPub_NorItemDetail() override;

    QString Mode;
    ItemEditorLogic& logic() { return m_logic; }

    QPushButton* btnAdd = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnPrv = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* BtnExit = nullptr;
    QPushButton* btnPinyinma = nullptr;
    QTabWidget* pgc = nullptr;
    QLineEdit* EdtDishSN = nullptr;
    QLineEdit* EdtDishName = nullptr;
    QLineEdit* EdtPinyinma = nullptr;
    QComboBox* cbDishType = nullptr;
    QComboBox* cbUnit = nullptr;
    // Module boxes by module code.
    QHash<QString, QCheckBox*> moduleBoxes;
    // Module tabs by module code.
    QHash<QString, QWidget*> moduleTabs;

    void btnAddClick();
    void BtnSaveClick();
    void btnPrvClick();
    void btnNextClick();
    void BtnExitClick();
    void btnPinyinmaClick();
    void PickSubject(const QString& module);
    void AddPriceByUnit(const QString& module);
    void DelPriceByUnit(const QString& module);
    void AddBinding(const QString& module);
    void DelBinding(const QString& module);

    // Whether the module's tab is shown (available and ticked).
    bool isTabShown(const QString& module) const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QWidget* buildBasicPage();
    QWidget* buildModulePage(const QString& module);
    // The parts of a module's page, in the order it is built.
    struct ModulePage;
    void addTechnicianFrames(ModulePage& p);
    void addModuleFields(ModulePage& p);
    void addModuleLookups(ModulePage& p);
    std::pair<QGroupBox*, DbGrid*> addGridFrame(ModulePage& p, const QString& caption,
                                                const QString& part,
                                                const QPair<QString, QString>& buttonNames,
                                                const std::function<void()>& onAdd,
                                                const std::function<void()>& onRemove);
    void addUnitPrices(ModulePage& p);
    void addBindings(ModulePage& p);
    void refreshLookups();
    void updateTabs();
    void updateFrames(const QString& module);

    ItemEditorLogic m_logic;
    FieldBinder* m_itemBinder = nullptr;
    QHash<QString, FieldBinder*> m_moduleBinders;
    QHash<QString, QWidget*> m_unitFrames, m_priceFrames, m_waiterFrames;
    QHash<QString, QComboBox*> m_produceCombos, m_dlProduceCombos, m_queueCombos;
    QSet<QString> m_available;
    bool m_shown = false;
};

} // namespace korvane
