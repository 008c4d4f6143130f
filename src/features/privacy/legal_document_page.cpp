/*
 * Turns a JSON asset into a checked document and shows it as a scrolling page under a branded
 * title bar. The document kind and the locale choose a path, the reader fetches its bytes, and the
 * parser either returns a complete document or throws. The page then swaps its one visible child
 * between progress, failure and text. Construction, language changes and shows all go through
 * reloadIfNeeded(), which does nothing while the path stays the same. A generation number ties a
 * deferred read to the load that started it, so a result for an older language is dropped.
 */
#include "features/privacy/legal_document_page.h"

#include "core/l10n/s.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// Trims only for the test. Callers store the string as written, so " Terms " passes and keeps its
// spaces, while "   " fails.
bool nonBlankString(const Json& v)
{
    return v.isString() && !v.stringValue().trimmed().isEmpty();
}

} // namespace

// ---- the document ----------------------------------------------------------------------------

LegalDocument LegalDocument::fromJson(const JsonMap& map)
{
    const Json title = map.value(u"title"_s), updated = map.value(u"updated"_s), sections = map.value(u"sections"_s);
    // All or nothing: the first broken rule throws, so no caller receives a document with parts
    // left out. An empty section list passes and gives a title and date alone.
    if (!nonBlankString(title) || !nonBlankString(updated) || !sections.isList())
        throw LegalDocumentFormatError("Legal document fields are invalid.");
    LegalDocument doc;
    doc.title = title.stringValue();
    doc.updated = updated.stringValue();
    for (const Json& item : sections.listValue()) {
        if (!item.isMap())
            throw LegalDocumentFormatError("Legal document section is invalid.");
        const JsonMap section = item.mapValue();
        const Json heading = section.value(u"heading"_s), paragraphs = section.value(u"paragraphs"_s);
        if (!nonBlankString(heading) || !paragraphs.isList())
            throw LegalDocumentFormatError("Legal document section fields are invalid.");
        LegalDocumentSection out;
        out.heading = heading.stringValue();
        // Paragraphs only have to be strings. A blank one is accepted, unlike a blank heading, and
        // gets its own label and gap on the page.
        for (const Json& p : paragraphs.listValue()) {
            if (!p.isString())
                throw LegalDocumentFormatError("Legal document section fields are invalid.");
            out.paragraphs << p.stringValue();
        }
        doc.sections << out;
    }
    return doc;
}

// Text that yields no JSON value and JSON whose top level is not an object, such as [1], raise the
// same error type as a bad field, so a caller has one kind of failure to handle.
LegalDocument LegalDocument::parse(const QByteArray& text)
{
    const std::optional<Json> value = Json::parse(QByteArrayView(text));
    if (!value || !value->isMap())
        throw LegalDocumentFormatError("Legal document must be a JSON object.");
    return fromJson(value->mapValue());
}

// ---- the page --------------------------------------------------------------------------------

namespace {
LegalDocumentPage::AssetReader defaultReader()
{
    // The legal texts are compiled into the program's resources under ":/assets/legal/".
    return [](const QString& path) -> std::optional<QByteArray> {
        // The resource root is added here, so "assets/legal/service_en.json" opens
        // ":/assets/legal/service_en.json". A replacement reader gets the path without the ":/".
        QFile f(u":/"_s + path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return f.readAll();
    };
}
// One reader serves the whole process. It is built on first use and returned by reference, so the
// setter can replace it in place.
LegalDocumentPage::AssetReader& assetReader()
{
    static LegalDocumentPage::AssetReader reader = defaultReader();
    return reader;
}
} // namespace

// An empty function brings the default reader back, which keeps the stored reader callable.
// Documents already on screen stay; a load still waiting for its turn uses the new reader.
void LegalDocumentPage::setAssetReader(AssetReader reader)
{
    assetReader() = reader ? std::move(reader) : defaultReader();
}

std::optional<QByteArray> LegalDocumentPage::readAsset(const QString& path)
{
    return assetReader()(path);
}

// "zh_Hant" is matched whole, English is "en" or anything starting with "en_", and every other
// name, even an empty one, falls back to "zh". So (false, "en_US") gives
// "assets/legal/service_en.json" and (true, "fr") gives "assets/legal/privacy_zh.json".
QString LegalDocumentPage::assetPathFor(bool policy, const QString& localeName)
{
    QString suffix = u"zh"_s;
    if (localeName == u"zh_Hant")
        suffix = u"zh_Hant"_s;
    else if (localeName == u"en" || localeName.startsWith(u"en_"))
        suffix = u"en"_s;
    return u"assets/legal/"_s + (policy ? u"privacy"_s : u"service"_s) + u'_' + suffix + u".json"_s;
}

LegalDocumentPage::LegalDocumentPage(bool policy, QWidget* parent) : AppPage(parent), policy_(policy)
{
    setObjectName(u"LegalDocumentPage"_s);
    // Must come first: retitle() needs the scaffold and the first load puts its progress widget
    // into the stack.
    setupContent();
    retitle();
    reloadIfNeeded();
}

void LegalDocumentPage::setupContent()
{
    auto* holder = new QWidget;
    stack_ = new QStackedLayout(holder);
    NavScaffoldOptions o;
    o.body = holder;
    o.brandHeader = true;
    o.headerHeight = 88;
    scaffold_ = new NavScaffold(o);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
}

void LegalDocumentPage::retitle()
{
    const S& s = S::of(this);
    scaffold_->setTitle(policy_ ? s.pick(u"隐私政策"_s, u"隱私政策"_s, u"Privacy Policy"_s)
                                : s.pick(u"服务协议"_s, u"服務協議"_s, u"Terms of Service"_s));
}

// Compares asset paths rather than locale names, so going from "en" to "en_US" loads nothing. The
// path is recorded before the read, so further calls return early while it is pending.
void LegalDocumentPage::reloadIfNeeded()
{
    const QString path = assetPathFor(policy_, S::of(this).localeName());
    if (path == assetPath_)
        return;
    assetPath_ = path;
    // If the first load takes 1 and the language changes before its timer fires, the next load
    // takes 2. The first callback then finds 1 against 2 and leaves the page alone.
    const int generation = ++generation_;
    showLoading();
    // The read finishes in a later turn, so the progress shows first and a newer load wins.
    QPointer<LegalDocumentPage> self = this;
    QTimer::singleShot(0, this, [self, path, generation] {
        if (!self || generation != self->generation_)
            return;
        // A missing asset, bad JSON and a broken field rule all end in the one failure view. They
        // are caught here because Qt's event loop is no place for an exception to pass through.
        try {
            const std::optional<QByteArray> text = readAsset(path);
            if (!text)
                throw LegalDocumentFormatError("Legal document asset is missing.");
            self->showDocument(LegalDocument::parse(*text));
        } catch (const std::exception&) {
            self->showFailed();
        }
    });
}

// The labels on screen hold text of the old language, so they cannot be translated in place; the
// other asset has to be loaded.
void LegalDocumentPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retitle();
        reloadIfNeeded();
    }
    AppPage::changeEvent(event);
}

// Checks the language again at each show. This costs little when nothing changed, since the reload
// returns at the path comparison.
void LegalDocumentPage::showEvent(QShowEvent* event)
{
    retitle();
    reloadIfNeeded();
    AppPage::showEvent(event);
}

namespace {
// Takes the page's pointer by reference, so it moves to the new widget in the same step and the
// stack holds one view at a time. The old view is deleted later, which lets an event it is still
// handling finish.
void replaceContent(QStackedLayout* stack, QWidget*& content, QWidget* next)
{
    if (content) {
        stack->removeWidget(content);
        content->deleteLater();
    }
    content = next;
    stack->addWidget(next);
    stack->setCurrentWidget(next);
}
} // namespace

void LegalDocumentPage::showLoading()
{
    state_ = State::loading;
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"legal-document-loading"_s);
    auto* col = new QVBoxLayout(box);
    col->addStretch(1);
    auto* spinner = new QProgressBar(box);
    // Equal minimum and maximum put the bar in its busy state, as the read reports no progress.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 4);
    col->addWidget(spinner, 0, Qt::AlignHCenter);
    col->addSpacing(PageLayout::spacingOf(Gap::card));
    auto* text = UiText::label(S::of(this).pick(u"加载中"_s, u"載入中"_s, u"Loading"_s), t, t.textTheme.bodyMedium,
                               t.scheme.onSurfaceVariant, {}, {.wrap = true, .plain = true});
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addStretch(1);
    replaceContent(stack_, content_, box);
}

void LegalDocumentPage::showFailed()
{
    state_ = State::failed;
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"legal-document-failed"_s);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(PageLayout::marginsOf(Inset::dialog));
    auto* text = UiText::label(S::of(this).pick(u"加载失败"_s, u"載入失敗"_s, u"Loading failed"_s), t,
                               t.textTheme.bodyLarge, t.scheme.onSurface, {}, {.wrap = true, .plain = true});
    text->setObjectName(u"legal-document-failure"_s);
    text->setAlignment(Qt::AlignCenter);
    // The stretch gives the label the full height, so its centred text lands in the middle of the
    // page.
    col->addWidget(text, 1);
    replaceContent(stack_, content_, box);
}

// Runs only with a parsed document, so title, date and headings are not blank. The whole view is
// built anew from the current theme and window class.
void LegalDocumentPage::showDocument(const LegalDocument& doc)
{
    state_ = State::done;
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    const int s = PageLayout::spacingOf(WindowClass::of(this) == WindowClass::compact ? Gap::section : Gap::loose);

    auto* column = new QWidget;
    column->setObjectName(u"legal-document-column"_s);
    auto* col = new QVBoxLayout(column);
    // The classic look has no card around the column, so it needs no inner padding.
    col->setContentsMargins(classic ? 0 : s, classic ? 0 : s, classic ? 0 : s, classic ? 0 : s);
    col->setSpacing(0);
    auto* title =
        UiText::label(doc.title, t, t.textTheme.headlineSmall, t.scheme.onSurface, {}, {.wrap = true, .plain = true});
    title->setObjectName(u"legal-document-title"_s);
    // Marks the title as a heading for assistive tools, as is done for each section heading below.
    A11y::heading(title);
    col->addWidget(title);
    col->addSpacing(PageLayout::spacingOf(Gap::item));
    auto* updated =
        UiText::label(doc.updated, t, t.textTheme.bodySmall, classic ? t.scheme.onSurface : t.scheme.onSurfaceVariant,
                      {}, {.wrap = true, .plain = true});
    updated->setObjectName(u"legal-document-updated"_s);
    col->addWidget(updated);
    col->addSpacing(PageLayout::spacingOf(Gap::loose));
    for (const LegalDocumentSection& section : doc.sections) {
        auto* heading = UiText::label(section.heading, t, t.textTheme.titleLarge, t.scheme.onSurface, {},
                                      {.wrap = true, .plain = true});
        heading->setObjectName(u"legal-document-heading"_s);
        A11y::heading(heading);
        col->addWidget(heading);
        col->addSpacing(PageLayout::spacingOf(Gap::item));
        for (const QString& paragraph : section.paragraphs) {
            auto* p = UiText::label(paragraph, t, t.textTheme.bodyLarge, t.scheme.onSurface, {},
                                    {.wrap = true, .plain = true});
            p->setObjectName(u"legal-document-paragraph"_s);
            p->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            col->addWidget(p);
            col->addSpacing(PageLayout::spacingOf(Gap::section));
        }
        // Adds to the gap after the last paragraph, so sections stand further apart than
        // paragraphs do.
        col->addSpacing(PageLayout::spacingOf(Gap::item));
    }

    QWidget* block = column;
    if (!classic) {
        auto* card = new QFrame;
        card->setObjectName(u"legal-document-card"_s);
        card->setProperty("tessaroCard", true);
        auto* cl = new QVBoxLayout(card);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(column);
        block = card;
    }
    // The body pads the sides by window class; the block keeps its distance from the bars.
    auto* spaced = new QWidget;
    auto* spacing = new QVBoxLayout(spaced);
    const int gap = classic ? PageLayout::spacingOf(Gap::loose) : s;
    spacing->setContentsMargins(0, gap, 0, gap);

    spacing->addWidget(block);
    // Takes the spare height under a short document, so the block stays at the top instead of
    // being stretched.
    spacing->addStretch(1);
    QScrollArea* scroll = PageBody::scrolling(spaced, 960);
    scroll->setObjectName(u"legal-document-scroll"_s);
    replaceContent(stack_, content_, scroll);
}
