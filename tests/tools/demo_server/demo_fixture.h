#pragma once

// The demo handlers on the loopback server of the tests, with the client signing as the demo
// expects; signInRetail signs in to the demo's retail company.

#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/pay/sale_submission.h"
#include "core/session/session.h"
#include "loopback_fixture.h"
#include "shared/models/login_model.h"

#include <gtest/gtest.h>
#include <memory>

class DemoTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        SaleSubmission::Unanswered::instance().clearForTests();
        QString error;
        auto loaded = DemoService::load(QStringLiteral(TESSARO_DEMO_DATA_DIR), &error);
        ASSERT_TRUE(loaded.has_value()) << error.toStdString();
        demo = std::make_unique<DemoService>(*loaded);
        demo->install(server);
        DeploySettings::override(DeploySettings::kSignSecret, demo->signSecret());
        DeploySettings::override(DeploySettings::kApiAppId, demo->appId());
    }

    void signInRetail()
    {
        const LoginModel model(J::map(
            awaitTask(Api::login(QStringLiteral("18800000001"), QStringLiteral("admin"), QStringLiteral("demo123")))));
        Session::instance().beginLogin(model, QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
    }

    // The member as the retail shop's member list shows it now, searched by name; empty when not listed.
    static JsonMap listedMember(const QString& id, const QString& name)
    {
        const JsonMap page = J::map(awaitTask(Api::call(QStringLiteral("210020104_1_2"),
                                                        JsonMap{{QStringLiteral("ShopId"), QStringLiteral("900101")},
                                                                {QStringLiteral("PN"), 1},
                                                                {QStringLiteral("Name"), name}})));
        for (const JsonMap& row : J::mapList(page.value(QStringLiteral("DataArr"))))
            if (J::str(row.value(QStringLiteral("ID"))) == id)
                return row;
        return {};
    }

    // Sent as the checkout sends a sale or a quick sale; the new bill's identifier.
    static QCoro::Task<QString> sendSale(QString code, JsonMap params)
    {
        QCoro::Task<SaleSubmission::Result> sending =
            SaleSubmission::send(code, params, {.listCode = SaleSubmission::kDaySalesList});
        const SaleSubmission::Result sent = co_await std::move(sending);
        co_return SaleSubmission::billIdOf(sent.data);
    }

    std::unique_ptr<DemoService> demo;
};
