// The signature application wizard's second step: a row per material slot with its upload state,
// and picking a file for a slot.
#include "features/sms_sign/sms_sign_apply_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "features/sms_sign/sms_sign_apply_parts.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

// Builds the materials step once as a fixed frame and fills it with one row per material slot from
// the state held in flow_. The frame holds only a hint, an optional template link and an empty
// box, slotsBox_, so it must exist before refreshMaterials runs, which setupContent ensures by
// building the steps before its first refresh. Each refresh replaces the whole card of rows with
// new ones made by slotRow. A row's button starts pickMaterial, which picks, checks and reads a
// file, hands the bytes to flow_ and then refreshes, so the result comes back as newly built rows.
QWidget* SmsSignApplyPage::materialsStep()
{
    const SmsSignContract& c = flow_->contract();
    auto* step = new QWidget;
    step->setObjectName(u"sms-sign-step-materials"_s);
    auto* column = new QVBoxLayout(step);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::item, this));
    const QString f = SmsSignTexts::formats(c);
    // Integer division that rounds up to whole units of 1048576 bytes, so a limit never shows as
    // less than it is: 5242880 gives 5, while 5242881 gives 6.
    const QString n = QString::number((c.maxBytes + 1048575) / 1048576);
    column->addWidget(new SmsSignApplyParts::LooseLine(UiText::label(
        L10n::text(u"仅支持 %1 图片，单个文件不超过 %2 MB。"_s, u"僅支援 %1 圖片，單個檔案不超過 %2 MB。"_s,
                   u"Only %1 images up to %2 MB each are supported."_s)
            .arg(f, n),
        UiText::kSmall, u"sms-sign-materials-hint"_s, {.wrap = true, .plain = true}, this)));
    if (c.authorizationLetterTemplateUrl) {
        auto* download = SmsSignApplyParts::textButton(
            L10n::text(u"下载授权书模板"_s, u"下載授權書範本"_s, u"Download the authorization letter template"_s),
            u"sms-sign-template-download"_s);
        QPointer<SmsSignApplyPage> self = this;
        // The click handler keeps its own copy, because c is only a reference into the flow and
        // the click comes long after this method has returned.
        const std::optional<QString> address = c.authorizationLetterTemplateUrl;
        connect(download, &QPushButton::clicked, this, [self, address] {
            if (self)
                self->openAddress(address);
        });
        column->addWidget(new SmsSignApplyParts::LooseLine(download, Qt::AlignLeft));
    }
    // The holder keeps the rows' place in the column, so refreshMaterials can swap the card
    // without touching the hint or the link above it.
    auto* holder = new QWidget;
    slotsBox_ = new QVBoxLayout(holder);
    slotsBox_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    return step;
}

// Builds one row from the state as it is now. Nothing in the row follows later changes: new
// progress or a new phase shows only when refreshMaterials builds another row. The slot code is
// appended to the object names, which keeps the rows distinguishable.
QWidget* SmsSignApplyPage::slotRow(const QString& code, const SmsSlotState& state)
{
    const AppTheme& t = AppTheme::of(this);
    QString status;
    switch (state.phase) {
    // Idle covers both ends of the process: a slot with nothing uploaded and one whose upload is
    // finished. Only isRegistered() tells them apart.
    case SmsSlotPhase::idle:
        status = state.isRegistered() ? L10n::text(u"已上传"_s, u"已上傳"_s, u"Uploaded"_s)
                                      : L10n::text(u"待上传"_s, u"待上傳"_s, u"Not uploaded"_s);
        break;
    case SmsSlotPhase::preparing:
        status = L10n::text(u"准备中"_s, u"準備中"_s, u"Preparing"_s);
        break;
    case SmsSlotPhase::uploading: {
        // Progress is a fraction, so 0.456 becomes 46. In the text, %1 takes the number and the
        // percent sign after it stays as it is, giving "46%".
        const QString p = QString::number(qint64(std::round(state.progress * 100)));
        status = L10n::text(u"上传中 %1%"_s, u"上傳中 %1%"_s, u"Uploading %1%"_s).arg(p);
        break;
    }
    case SmsSlotPhase::registering:
        status = L10n::text(u"登记中"_s, u"登記中"_s, u"Registering"_s);
        break;
    case SmsSlotPhase::failed:
        status = L10n::text(u"上传失败"_s, u"上傳失敗"_s, u"Upload failed"_s);
        break;
    }
    // Failure is tested before registration, so a slot that counts as registered but is in the
    // failed phase still gets the error colour. The button text below uses the same order and
    // offers a retry in that case.
    const QColor tone = state.phase == SmsSlotPhase::failed ? t.scheme.error
        : state.isRegistered()                              ? t.scheme.primary
                                                            : t.scheme.onSurface;
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageLayout::spacingOf(Gap::hair, this));
    auto* title = UiText::label(SmsSignTexts::slotName(L10n::current(), code), UiText::kBody, {},
                                {.wrap = true, .plain = true}, this);
    column->addWidget(title);
    auto* statusLabel = new QLabel(status);
    statusLabel->setObjectName(u"sms-sign-slot-status-"_s + code);
    UiText::apply(statusLabel, t, t.textTheme.bodyMedium, tone);
    column->addWidget(statusLabel);
    if (state.fileName) {
        auto* file = new ElidedLabel(L10n::text(u"文件："_s, u"檔案："_s, u"File: "_s) + *state.fileName, 1);
        UiText::apply(file, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        column->addWidget(file);
    }
    // Both conditions are needed: an error left in the state is not shown once the phase has moved
    // on, and a failed slot without a stored exception shows just its status.
    if (state.phase == SmsSlotPhase::failed && state.error)
        column->addWidget(UiText::label(errorText(state.error), UiText::Role{&TextTheme::bodySmall, UiText::Ink::error},
                                        u"sms-sign-slot-error-"_s + code, {.wrap = true, .plain = true}, this));
    if (state.phase == SmsSlotPhase::uploading) {
        auto* bar = new QProgressBar;
        // A thousand steps let the bar move more finely than the percentage text: 0.4567 sets it
        // to 457 while the label says 46%.
        bar->setRange(0, 1000);
        bar->setValue(int(std::round(state.progress * 1000)));
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        column->addWidget(bar);
    }
    const QString action = state.phase == SmsSlotPhase::failed ? L10n::text(u"重试"_s, u"重試"_s, u"Retry"_s)
        : state.isRegistered() ? L10n::text(u"重新上传"_s, u"重新上傳"_s, u"Replace"_s)
                               : L10n::text(u"选择文件"_s, u"選擇檔案"_s, u"Choose file"_s);
    auto* pick = SmsSignApplyParts::button(action, u"sms-sign-slot-action-"_s + code, false);
    // The lock is per slot. This button is off while its own slot is in transfer, and the other
    // rows follow their own states.
    pick->setEnabled(!state.inTransfer());
    QPointer<SmsSignApplyPage> self = this;
    // A click handler cannot await, so the coroutine is launched detached. The page is looked up
    // through the QPointer again inside it, and nothing happens if the page has gone.
    connect(pick, &QPushButton::clicked, this, [self, code] {
        launchDetached([self, code]() -> QCoro::Task<void> {
            if (self)
                co_await self->pickMaterial(code);
        });
    });
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(texts, 1);
    row->addWidget(pick, 0, Qt::AlignVCenter);
    auto* r = new FormRow(line, {.minHeight = 72, .padding = PageLayout::marginsOf(PageLayout::Inset::row, this)});
    r->setObjectName(u"sms-sign-slot-"_s + code);
    return r;
}

// Replaces the whole card instead of updating rows in place, so the rows cannot drift from the
// flow's state. It relies on slotsBox_ from materialsStep.
void SmsSignApplyPage::refreshMaterials()
{
    if (slotsCard_) {
        // The old card leaves the layout and is hidden at once, so it is never seen beside the new
        // one. Its deletion waits for the event loop, which keeps a button inside it alive if the
        // refresh was started from that button's own click.
        slotsBox_->removeWidget(slotsCard_);
        slotsCard_->hide();
        slotsCard_->deleteLater();
    }
    auto* card = new SectionCard({.dividers = true});
    card->setObjectName(u"sms-sign-slots"_s);
    // The fixed list of codes decides which rows exist and in what order, whatever the upload
    // state of each slot.
    for (const QString& code : kSmsMaterialSlotCodes)
        card->addChild(slotRow(code, flow_->slot(code)));
    slotsCard_ = card;
    slotsBox_->addWidget(card);
}

// Takes the slot code by value so that the coroutine owns it: the row that started it can be
// replaced by a refresh while this is suspended.
QCoro::Task<void> SmsSignApplyPage::pickMaterial(QString slotCode)
{
    QPointer<SmsSignApplyPage> self = this;
    // A copy, not a reference, so it outlives a page closed while the picker is open, and the
    // checks below use the same rules as the picker's filter.
    const SmsSignContract contract = flow_->contract();
    std::optional<QString> path;
    try {
        const FilePicker::TypeGroup group{u"images"_s, contract.allowedExtensions};
        path = co_await PlatformChannels::filePicker().pickFile(group);
    } catch (...) {
        if (self)
            Hud::error(self->errorText(std::current_exception()));
        co_return;
    }
    // No path means nothing was picked, which ends quietly without a message or a refresh.
    if (!self || !path)
        co_return;
    // Only the file's own name leaves the machine, never the folders it lies in.
    const QFileInfo info(*path);
    const QString name = info.fileName();
    // The picker's filter is not relied on: extension and size are checked again here, before the
    // file is opened. An empty result means the file passed, and an issue that is neither a bad
    // extension nor an empty file is reported as too large.
    if (const std::optional<SmsMaterialIssue> issue = SmsValidators::material(contract, name, info.size())) {
        const SmsClientError kind = *issue == SmsMaterialIssue::badExtension ? SmsClientError::badExtension
            : *issue == SmsMaterialIssue::emptyFile                          ? SmsClientError::emptyFile
                                                                             : SmsClientError::tooLarge;
        Hud::error(SmsSignTexts::clientError(L10n::current(), kind, contract));
        co_return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        Hud::error(SmsSignTexts::clientError(L10n::current(), SmsClientError::emptyFile, contract));
        co_return;
    }
    // The whole file goes into memory, which is why the size check has to come first.
    const QByteArray bytes = file.readAll();
    try {
        // Nothing has suspended since the page was last checked, so flow_ is still alive here.
        // After this await it may not be, hence the fresh checks on self below.
        co_await flow_->uploadMaterial(slotCode, bytes, name);
    } catch (...) {
        if (self)
            Hud::error(self->errorText(std::current_exception()));
    }
    // Runs after success and failure alike, so the row shows the outcome in both cases.
    if (self)
        self->refresh();
}
