#pragma once

#include "core/print/printer_role.h"
#include "core/ui/nav/app_page.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <functional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BareableCard;
class QBoxLayout;
class QVBoxLayout;
class SaCell;
class GradientSectionHeader;
class NavScaffold;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class SectionCard;
class SevenSwitch;

// "打印设置": on this computer, the printer of each role with its test page, what a receipt shows,
// its language, paper and feed, and the label size, gap and density. Every control writes the local
// print settings the moment it changes; the two texts are written when their field loses the focus.
class PrintSetPage : public AppPage
{
    Q_OBJECT
public:
    explicit PrintSetPage(QWidget* parent = nullptr);
    ~PrintSetPage() override;
    QString routeName() const override { return QStringLiteral("PrintSetPage"); }

    // The preset label sizes in millimetres, in the order offered.
    static const QList<QSize>& labelSizePresets();
    // "前台（网络）" / "前台 (Network)", or the not-set text.
    static QString printerSummary(PrinterRole role);
    // The default footer of the current language.
    static QString defaultFooter();

    AppTextField* headerField() const { return header_; }
    AppTextField* footerField() const { return footer_; }
    SevenSwitch* switchOf(const QString& key) const { return switches_.value(key); }
    QComboBox* comboOf(const QString& key) const { return combos_.value(key); }
    SaCell* printerRow(PrinterRole role) const { return printerRows_.value(role.value()); }
    // The chosen printer of a role as its row shows it.
    QString shownSummary(PrinterRole role) const;
    QPushButton* testButton(PrinterRole role) const { return testButtons_.value(role.value()); }
    bool isTestPrinting(PrinterRole role) const { return testing_.contains(role.value()); }

    QCoro::Task<void> testPrint(PrinterRole role);
    QCoro::Task<void> choosePrinter(PrinterRole role);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void titleFields();
    QList<QWidget*> buildSections();
    void fillCombos();
    void bindCombos();
    QScrollArea* sectionsBody(const QList<QWidget*>& sections);
    void pinnedHeader(QScrollArea* body);
    void fillTexts();
    void refresh();
    void fillLabelSizes();
    void arrange();
    void pinHeader();
    QWidget* switchRow(const QString& key, std::function<QString()> label, std::function<void(bool)> store);
    QWidget* comboRow(const QString& key, std::function<QString()> label);
    QWidget* textRow(AppTextField* field, std::function<QString()> label);
    QWidget* printerBlock(PrinterRole role);
    QWidget* section(std::function<QString()> title, const QList<QWidget*>& rows, bool titled = true);

    NavScaffold* scaffold_ = nullptr;
    AppTextField* header_ = nullptr;
    AppTextField* footer_ = nullptr;
    QHash<QString, SevenSwitch*> switches_;
    QHash<QString, QComboBox*> combos_;
    QHash<int, SaCell*> printerRows_;
    QHash<int, QLabel*> summaries_;
    QHash<int, QPushButton*> testButtons_;
    QSet<int> testing_;
    QList<std::function<void()>> retexts_;
    QList<GradientSectionHeader*> headers_;
    QList<QWidget*> holders_;
    QWidget* pinnedBox_ = nullptr;
    GradientSectionHeader* pinned_ = nullptr;
    QScrollArea* body_ = nullptr;
    QList<SectionCard*> cards_;
    QList<QBoxLayout*> cardBoxes_;
    QVBoxLayout* frameBox_ = nullptr;
    BareableCard* firstCard_ = nullptr;
    QList<QMetaObject::Connection> printerWatch_;
    bool wide_ = false;
    bool large_ = false;
};
