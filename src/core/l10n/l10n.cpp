// Placeholder until the message sets land.
#include "core/l10n/l10n.h"

namespace {
class PlaceholderZh : public S
{
public:
    Kind kind() const override { return Kind::Zh; }
    QString localeName() const override { return QStringLiteral("zh"); }
};
std::shared_ptr<const S>& slot()
{
    static std::shared_ptr<const S> s = std::make_shared<PlaceholderZh>();
    return s;
}
} // namespace

const S& L10n::current() { return *slot(); }
void L10n::setCurrent(std::shared_ptr<const S> set) { slot() = std::move(set); }
