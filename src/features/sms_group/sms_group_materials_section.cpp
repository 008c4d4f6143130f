/*
 * Shows the uploaded consent proofs as rows with a tick and a delete button, and lets the user
 * pick a file and upload it. rebuild() throws the rows away and draws them again from the options,
 * the loaded list, the load error and the upload progress, so code that changes one of these calls
 * rebuild() afterwards. load() fills the list and drops picks that can no longer be selected;
 * remove() and upload() call it once they have succeeded. The gateway calls are coroutines that
 * may outlive the widget, so they hold a QPointer and test it after an await before touching
 * members.
 */
#include "features/sms_group/sms_group_materials_section.h"

#include "core/l10n/l10n.h"
#include "core/platform/platform_channels.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bin_button.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/text/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/sms_group/sms_group_texts.h"
#include "features/sms_group/sms_group_widgets.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

QString errorOf(const std::exception_ptr& error)
{
    return SmsGroupTexts::error(L10n::current(), error);
}

// Starts the message and returns without waiting for it, so a plain method such as toggle() can
// use it as well as a coroutine. The text is captured by value because the caller's string may be
// gone before the message is.
void tellError(const QString& text)
{
    launchDetached([text] { return Hud::error(text); });
}

} // namespace

SmsGroupMaterialsSection::SmsGroupMaterialsSection(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(u"sms-group-materials"_s);
    auto* card = new SectionCard(
        {.title = L10n::text(u"会员同意证明材料"_s, u"會員同意證明材料"_s, u"Member consent proofs"_s)});
    body_ = new QWidget;
    // The card, body_ and this layout are made once and stay; rebuild() only replaces what the
    // layout holds, so it must not run before this point.
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(marginsOf(Inset::row, body_));
    column_->setSpacing(spacingOf(Gap::item, body_));
    card->addChild(body_);
    column({card}, Gap::none, Inset::none, this);
    // With neither a list nor an error held yet, this first draw takes the busy branch of
    // rebuild().
    rebuild();
    // The list is asked for at once, not after the first frame.
    launchDetached([self = QPointer<SmsGroupMaterialsSection>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->load();
    });
}

// Takes the owner's set as it is, without checking it against the maximum or the loaded list.
// onChange is not called, so the owner may call this from its own handler without starting a loop.
void SmsGroupMaterialsSection::setSelection(const QStringList& selection)
{
    options_.selection = selection;
    rebuild();
}

// An unchanged value returns early and spares the rows a rebuild. upload() and remove() test the
// flag only when they start, so an upload that is already running goes on after the section is
// disabled.
void SmsGroupMaterialsSection::setSectionEnabled(bool enabled)
{
    if (options_.enabled == enabled)
        return;
    options_.enabled = enabled;
    rebuild();
}

// The list part shows exactly one of four things: a busy bar, the load error, the empty text or
// the rows. The error is drawn only while no list is held.
void SmsGroupMaterialsSection::rebuild()
{
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // widget is deleted later because rebuild() may be reached from one of its own signals, and it
    // is hidden now so that the old row does not stay on screen until the event loop deletes it.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QString max = QString::number(options_.maximum);
    column_->addWidget(UiText::label(L10n::text(u"最多选 "_s + max + u" 份，支持 jpg、png、pdf，单个不超过 5 MB"_s,
                                                u"最多選 "_s + max + u" 份，支援 jpg、png、pdf，單個不超過 5 MB"_s,
                                                u"Select up to "_s + max + u". jpg, png or pdf, 5 MB each."_s),
                                     UiText::kMuted, u"sms-group-material-hint"_s, {.wrap = true, .selectable = true}));
    const QString n = QString::number(options_.selection.size());
    column_->addWidget(
        UiText::label(L10n::text(u"已选 "_s + n + u" / "_s + max + u" 份"_s, u"已選 "_s + n + u" / "_s + max + u" 份"_s,
                                 u"Selected "_s + n + u" / "_s + max),
                      UiText::kBody, u"sms-group-material-selected"_s, {.wrap = true, .selectable = true}));
    // No list and no error means that the first answer is still awaited. A later load keeps the
    // old rows in view, because materials_ is replaced only when its answer is there.
    if (!materials_ && !error_) {
        auto* busy = new QProgressBar;
        busy->setObjectName(u"sms-group-materials-loading"_s);
        // An empty range makes QProgressBar show a moving busy indicator instead of a share done.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        column_->addWidget(busy);
    } else if (!materials_) {
        column_->addWidget(UiText::label(errorOf(error_), UiText::kError, u"sms-group-materials-error"_s,
                                         {.wrap = true, .selectable = true}));
    } else if (materials_->isEmpty()) {
        column_->addWidget(
            UiText::label(L10n::text(u"还没有上传材料"_s, u"還沒有上傳材料"_s, u"No proofs uploaded yet"_s),
                          UiText::kMuted, u"sms-group-materials-empty"_s, {.wrap = true, .selectable = true}));
    } else {
        for (const SmsGroupMaterial& m : *materials_)
            column_->addWidget(materialRow(m));
    }
    if (uploading_) {
        auto* bar = new QProgressBar;
        bar->setObjectName(u"sms-group-material-progress"_s);
        bar->setTextVisible(false);
        // Until a fraction above 0 arrives the bar only shows that work is going on. From then on
        // the fraction is scaled to 1000 steps, so 0.25 is drawn as 250.
        if (progress_ > 0) {
            bar->setRange(0, 1000);
            bar->setValue(int(progress_ * 1000));
        } else {
            bar->setRange(0, 0);
        }
        column_->addWidget(bar);
        column_->addWidget(UiText::label(L10n::text(u"正在上传材料…"_s, u"正在上傳材料…"_s, u"Uploading…"_s),
                                         UiText::kMuted, u"sms-group-material-uploading"_s,
                                         {.wrap = true, .selectable = true}));
    }
    auto* upload = SmsGroupWidgets::button(
        L10n::text(u"上传材料"_s, u"上傳材料"_s, u"Upload proof"_s), u"sms-group-material-upload"_s,
        SmsGroupWidgets::ButtonKind::outlined, [this] {
            launchDetached([self = QPointer<SmsGroupMaterialsSection>(this)]() -> QCoro::Task<void> {
                if (self)
                    co_await self->upload();
            });
        });
    // After a successful upload the button comes back only once the list has been reloaded,
    // because upload() clears uploading_ after that.
    upload->setEnabled(options_.enabled && !uploading_);
    column_->addWidget(upload, 0, Qt::AlignLeft);
    // The new rows show now, not a turn later.
    if (body_->isVisible())
        for (int i = 0; i < column_->count(); ++i)
            if (QWidget* w = column_->itemAt(i)->widget())
                w->show();
}

// The handlers keep the id or a copy of the record, not a reference into materials_, since load()
// can replace that list while a queued tick or the delete question is still pending.
QWidget* SmsGroupMaterialsSection::materialRow(const SmsGroupMaterial& m)
{
    const bool ticked = options_.selection.contains(m.id);
    auto* tick = new QCheckBox;
    tick->setObjectName(u"sms-group-material-check-"_s + m.id);
    // Set before toggled is connected below, so drawing a ticked row does not call toggle().
    tick->setChecked(ticked);
    // A ticked row stays usable even when its material is not selectable, so that it can be
    // unticked. After that it cannot be ticked again.
    tick->setEnabled(options_.enabled && (m.selectable() || ticked));
    const QString title = m.name.isEmpty() ? m.fileName : m.name;
    tick->setAccessibleName(title);
    const QString id = m.id;
    connect(tick, &QCheckBox::toggled, this, [self = QPointer<SmsGroupMaterialsSection>(this), id](bool on) {
        // The rows are rebuilt by the change; do it once this click is over.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, on] {
                if (self)
                    self->toggle(id, on);
            },
            Qt::QueuedConnection);
    });
    QLabel* subtitle = nullptr;
    if (m.isExpired()) {
        subtitle = UiText::label(
            L10n::text(u"已失效，请重新上传"_s, u"已失效，請重新上傳"_s, u"Expired. Please upload again."_s),
            UiText::kError, u"sms-group-material-expired-"_s + m.id, {.wrap = true, .selectable = true});
    } else {
        // Rounds up to whole KB: 1 byte gives 1, 1024 bytes give 1 and 1025 bytes give 2.
        const qint64 kb = (m.fileSize + 1023) / 1024;
        subtitle = UiText::label(m.fileName + u"  "_s + QString::number(kb) + u" KB"_s, UiText::kMuted,
                                 u"sms-group-material-file-"_s + m.id, {.wrap = true, .selectable = true});
    }
    auto* del = new PosBinButton(L10n::text(u"删除材料"_s, u"刪除材料"_s, u"Delete proof"_s));
    del->setObjectName(u"sms-group-material-delete-"_s + m.id);
    del->setEnabled(options_.enabled);
    connect(del, &QToolButton::clicked, this, [self = QPointer<SmsGroupMaterialsSection>(this), m] {
        launchDetached([self, m]() -> QCoro::Task<void> {
            if (self)
                co_await self->remove(m);
        });
    });
    QWidget* texts = column(
        {UiText::label(title, UiText::kBody, u"sms-group-material-name-"_s + m.id, {.wrap = true, .selectable = true}),
         subtitle},
        Gap::hair);
    QWidget* line = row({tick, part(texts, 1), del}, Gap::item);
    line->setObjectName(u"sms-group-material-"_s + m.id);
    return line;
}

// Works on a copy of the selection, then stores it, tells the owner and redraws. New ids go to the
// end, so the selection keeps the order of ticking. A refused tick returns before onChange is
// called.
void SmsGroupMaterialsSection::toggle(const QString& id, bool ticked)
{
    QStringList next = options_.selection;
    if (ticked) {
        // Looked up in the current list because the tick arrives queued, and the list may have
        // been reloaded in between. While no list is held, nothing counts as selectable.
        const bool selectable = materials_
            && std::any_of(materials_->begin(), materials_->end(),
                           [&](const SmsGroupMaterial& m) { return m.id == id && m.selectable(); });
        if (next.contains(id) || !selectable)
            return;
        // With a maximum of 5 and 4 held, the tick is taken and makes 5; with 5 held, it ends
        // here.
        if (next.size() >= options_.maximum) {
            const QString max = QString::number(options_.maximum);
            tellError(L10n::text(u"最多选 "_s + max + u" 份材料"_s, u"最多選 "_s + max + u" 份材料"_s,
                                 u"You can select at most "_s + max + u" proofs"_s));
            rebuild(); // the box goes back to unticked
            return;
        }
        next.append(id);
    } else {
        next.removeAll(id);
    }
    options_.selection = next;
    if (options_.onChange)
        options_.onChange(next);
    rebuild();
}

// Fetches the list, brings the selection into line with it and redraws. A failure is kept in
// error_ and not thrown, so upload() and remove(), which await this, do not report it as their
// own.
QCoro::Task<void> SmsGroupMaterialsSection::load()
{
    QPointer<SmsGroupMaterialsSection> self = this;
    // This copy of the shared pointer keeps the gateway alive during the call even if the section,
    // and options_ with it, is destroyed meanwhile.
    const std::shared_ptr<SmsGroupGateway> gateway = options_.gateway;
    try {
        const SmsGroupMaterialPage page = co_await gateway->listMaterials();
        if (!self)
            co_return;
        materials_ = page.items;
        error_ = nullptr;
        // Keeps only the picks that the new list still offers, in their old order. If a, b and c
        // are held and b has become unselectable or is missing from the list, a and c remain.
        QStringList selectable;
        for (const SmsGroupMaterial& m : page.items)
            if (m.selectable())
                selectable << m.id;
        QStringList kept;
        for (const QString& id : options_.selection)
            if (selectable.contains(id))
                kept << id;
        // kept is a filtered copy, so equal sizes mean equal content. The owner is told only when
        // something was dropped.
        if (kept.size() != options_.selection.size()) {
            options_.selection = kept;
            if (options_.onChange)
                options_.onChange(kept);
        }
        rebuild();
    } catch (...) {
        if (self) {
            self->error_ = std::current_exception();
            self->rebuild();
        }
    }
}

// The record is taken by value and lives in the coroutine frame; a reference could dangle while
// the question is open.
QCoro::Task<void> SmsGroupMaterialsSection::remove(SmsGroupMaterial material)
{
    if (!options_.enabled)
        co_return;
    QPointer<SmsGroupMaterialsSection> self = this;
    const std::shared_ptr<SmsGroupGateway> gateway = options_.gateway;
    std::exception_ptr failure;
    try {
        const bool confirmed = co_await Dialogs::ask(
            L10n::text(u"确定删除这份材料吗？"_s, u"確定刪除這份材料嗎？"_s, u"Delete this proof?"_s),
            L10n::text(u"删除材料"_s, u"刪除材料"_s, u"Delete proof"_s), true);
        // If the section went away while the question was open, nothing is deleted, even after a
        // yes.
        if (!confirmed || !self)
            co_return;
        co_await gateway->deleteMaterial(material.id);
        if (!self)
            co_return;
        launchDetached(
            [text = L10n::text(u"材料已删除"_s, u"材料已刪除"_s, u"Proof deleted"_s)] { return Hud::success(text); });
        // The owner learns at once that the id is gone. Leaving this to load() would keep a
        // deleted id in the selection if the reload failed.
        if (options_.selection.contains(material.id)) {
            QStringList next = options_.selection;
            next.removeAll(material.id);
            options_.selection = next;
            if (options_.onChange)
                options_.onChange(next);
            rebuild();
        }
        // load() keeps its own failures, so a failed reload after a successful deletion is not
        // reported as a failed deletion.
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        tellError(errorOf(failure));
}

// Each exit before uploading_ is set leaves the section's state as it was. From there on, while
// the section lives, both success and failure run to the end, where the flag is cleared.
QCoro::Task<void> SmsGroupMaterialsSection::upload()
{
    if (!options_.enabled || uploading_)
        co_return;
    QPointer<SmsGroupMaterialsSection> self = this;
    std::optional<QString> path;
    try {
        FilePicker::TypeGroup group{u"consent"_s, {u"jpg"_s, u"jpeg"_s, u"png"_s, u"pdf"_s}};
        path = co_await PlatformChannels::filePicker().pickFile(group);
    } catch (...) {
        if (self)
            tellError(errorOf(std::current_exception()));
        co_return;
    }
    if (!path || !self)
        co_return;
    const QFileInfo info(*path);
    const QString fileName = info.fileName();
    // Name and size are judged from the file info, so a refused file is never read into memory.
    if (const std::optional<SmsClientError> problem = SmsGroupMaterialUploader::check(fileName, info.size())) {
        tellError(SmsGroupTexts::error(L10n::current(), std::make_exception_ptr(SmsClientException(*problem))));
        co_return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        tellError(SmsGroupTexts::error(L10n::current(),
                                       std::make_exception_ptr(SmsClientException(SmsClientError::emptyFile))));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Both are set before rebuild(), which then draws the bar and disables the button. Resetting
    // progress_ keeps the bar from starting at the last upload's value.
    uploading_ = true;
    progress_ = 0;
    rebuild();

    // The configured options are copied and given the section's own gateway, so the upload and the
    // list go through the same one.
    SmsGroupMaterialUploader::Options o = options_.uploader;
    o.gateway = options_.gateway;
    auto uploader = std::make_shared<SmsGroupMaterialUploader>(o);
    std::exception_ptr failure;
    try {
        const SmsOssUploader::Progress onProgress = [self](double fraction) {
            // Each rebuild replaces all the rows, so a repeated fraction is skipped.
            if (self && fraction != self->progress_) {
                self->progress_ = fraction;
                self->rebuild();
            }
        };
        co_await uploader->upload(bytes, fileName, SmsGroupMaterialUploader::displayName(fileName), onProgress);
        if (self) {
            launchDetached([text = L10n::text(u"材料已上传"_s, u"材料已上傳"_s, u"Proof uploaded"_s)] {
                return Hud::success(text);
            });
            co_await self->load();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        tellError(errorOf(failure));
    // Without this reset the button would stay disabled and a further upload() would return at
    // once.
    uploading_ = false;
    rebuild();
}
