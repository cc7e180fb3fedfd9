#pragma once
// The documents a payment line applies, by the line's kind (its Payment
// column): shared by the document triggers (which raise what a payment line
// pays) and the payment line triggers (which refuse a line applying a
// document that is not stored).

namespace Schema {

struct PaidDocument
{
    const char *line;
    const char *kind; // the line's Payment
    const char *header;
    const char *key;
};

inline constexpr PaidDocument kPaidDocuments[] = {
    {"PaymentDetail", "Invoice", "Invoice", "InvKey"},
    {"PaymentDetail", "Order", "SOrder", "InvKey"},
    {"PaymentDetailVen", "Receive", "Receiver", "ReceiverKey"},
    {"PaymentDetailVen", "POrder", "POrder", "POrdKey"},
};

}
