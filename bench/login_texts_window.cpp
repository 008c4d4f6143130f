// A floor under the program's start-up: one window with only the texts the login page shows first
// (Chinese, its default), in the page's seven fonts (family, pixel size, weight), as plain Qt
// labels, fields and buttons: no style sheet, pictures, shadows or layout of the program's own. What
// this costs above the empty window is what showing the page's text costs in Qt on this machine.
// Reports its first frame and peak memory as the empty window does.
#include "window_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class TextsWindow : public QWidget
{
protected:
    // The window's own paint comes before its children's: the frame is whole in the next turn.
    void paintEvent(QPaintEvent*) override
    {
        if (reported_)
            return;
        reported_ = true;
        QTimer::singleShot(0, qApp, [] {
            reportFirstFrame();
            QApplication::quit();
        });
    }

private:
    bool reported_ = false;
};

QFont pageFont(int pixelSize, int weight)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

struct Text
{
    const char* text;
    int pixelSize;
    int weight;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    TextsWindow window;
    auto* column = new QVBoxLayout(&window);
    const auto label = [column](const Text& t) {
        auto* widget = new QLabel(QString::fromUtf8(t.text));
        widget->setFont(pageFont(t.pixelSize, t.weight));
        column->addWidget(widget);
    };
    for (const Text& t :
         {Text{"Tessaro", 24, 700}, Text{"专注店铺 · 让经营更简单", 12, 400}, Text{"让每一次经营\n都更简单", 22, 400},
          Text{"欢迎使用", 24, 600}, Text{"登录账号，开启高效经营之旅", 14, 400}})
        label(t);
    const char* fields[][2] = {{"手机号", "请输入注册手机号"}, {"账号", "请输入用户账号"}, {"密码", "请输入登录密码"}};
    for (const auto& field : fields) {
        label({field[0], 12, 400});
        auto* edit = new QLineEdit;
        edit->setFont(pageFont(16, 400));
        edit->setPlaceholderText(QString::fromUtf8(field[1]));
        column->addWidget(edit);
    }
    auto* remember = new QCheckBox(QString::fromUtf8("记住密码"));
    remember->setFont(pageFont(14, 400));
    column->addWidget(remember);
    label({"忘记密码", 14, 600});
    label({"已同意<a href=\"terms\">《服务协议》</a>及<a href=\"privacy\">《隐私政策》</a>", 12, 400});
    auto* signIn = new QPushButton(QString::fromUtf8("登录"));
    signIn->setFont(pageFont(14, 600));
    column->addWidget(signIn);
    for (const Text& t : {Text{"其他方式", 12, 400}, Text{"商家注册", 14, 600}, Text{"创建您的店铺", 12, 400},
                          Text{"体验使用", 14, 600}, Text{"快速了解功能", 12, 400}, Text{"联系客服", 14, 600}})
        label(t);
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
