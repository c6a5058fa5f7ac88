// The ticket office's posting behind the checkout window's two settle commands: the
// window's checks and the discount approval first (the dialogs run before any
// transaction), then PostCheckout over both connections, then the member card's text.
#pragma once

#include "CheckoutPost.h"
#include "ticketdesk/checkout/CheckoutPosting.h"

namespace korvane {

class AppContext;

class XdCheckoutPost : public XdCheckoutPosting {
public:
    explicit XdCheckoutPost(AppContext& ctx) : m_ctx(ctx) {}
    bool Post(TFrmXD_Checkout& window) override;

    // The posting's input as the window holds it.
    static CheckoutPostInput inputOf(AppContext& ctx, TFrmXD_Checkout& window);

    // Tests only: reaches the posting's commit stages.
    std::function<void(PostCheckout::Stage)> stageHook;

private:
    bool post(TFrmXD_Checkout& window);
    AppContext& m_ctx;
};

} // namespace korvane
