// The domain data modules: named queries shared by the windows of one domain. Windows
// give a query its SQL text before opening it; nothing is opened at creation, since the
// tables of a domain exist only once its subsystem is installed.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class TPubDM;

class TCY_Dm {
public:
    explicit TCY_Dm(TPubDM& pub);
    Dataset qrySys_System;
    Dataset qrySys_Config;
    Dataset qrySys_LocalConfig;
    Dataset qryCunWater;
    Dataset qryMokuan;
    // Re-reads the active business modules.
    void openMokuan();
};

class THR_Dm {
public:
    explicit THR_Dm(TPubDM& pub);
    Dataset qryEmploye, qryLeave, qryAwardPunish, qryBreakDetail, qryDimission, qryDepartmentMove,
        qryCardCertInfo;
};

class TKQ_DM {
public:
    explicit TKQ_DM(TPubDM& pub);
    Dataset qryBanCi, qryOverTime, qryHandWrite;
};

class TCK_Dm {
public:
    explicit TCK_Dm(TPubDM& pub);
    Dataset qryGoods, qryWater, qryProvider, qryClient, qryZcCardDetail, qryReduceDetail,
        qryChangeDetail;
};

class TCW_Dm {
public:
    explicit TCW_Dm(TPubDM& pub);
    Dataset qryAccount, qryInOutRec;
    // head office
    Dataset qryGuazhang, qryMember, qryJFAgioCardDetail, qryJiCiCardDetail, qryClientService,
        qryAttachCard, qryCardAssistant, qryCallingCard;
};

} // namespace korvane
