#include "link/requests.h"

namespace qm03 {

void lectureEEPROM(ConverterRecord& record, i64 address) {
    auto& frame = record.TrameBufferEmission;
    frame[0] = address;
    frame[1] = 0;
    frame[2] = 10;
    frame[3] = 13;
    record.TrameBufferEmissionSize = 4;
    record.emissionRequest = true;
}

void ecritureEEPROM(ConverterRecord& record, i64 address, i64 value) {
    auto& frame = record.TrameBufferEmission;
    frame[0] = address;
    frame[1] = 2;
    frame[2] = (value >> 8) & 255;
    frame[3] = value & 255;
    frame[4] = 10;
    frame[5] = 13;
    record.TrameBufferEmissionSize = 6;
    record.emissionRequest = true;
}

bool check_emissionRequest(const ConverterRecord& record) { return record.emissionRequest; }

void stopDataConverter(ConverterRecord& r) {
    for (i64* field : {&r.SOU_FHydroUS, &r.SOU_VHydroUS, &r.SOU_CdeHydroUC, &r.SOU_PBusTheoriqueUS,
                       &r.SOU_VBusUL, &r.SOU_IBusUS, &r.SOU_SourceActiveUC, &r.SOU_PBusUS,
                       &r.SOU_VPanneauUL, &r.SOU_CdePanneauUC, &r.CHA_ConsigneVbusUL,
                       &r.SOU_DispersionPBusUS, &r.CHA_PWMFbIn1US, &r.CHA_PWMFbOut1US,
                       &r.CHA_PWMMonOut1US, &r.CHA_VMonOut1US, &r.CHA_PWMFbIn2US, &r.CHA_PWMFbOut2US,
                       &r.CHA_PWMMonOut2US, &r.CHA_VMonOut2US, &r.CHA_VChargeBatt1US,
                       &r.CHA_VChargeBatt2US, &r.CHA_IChargeBatt1US, &r.CHA_IChargeBatt2US,
                       &r.CHA_SignauxSRVOUC, &r.SOU_TypeBatterieUC, &r.SYS_TBoitierUS, &r.SYS_Calib14US,
                       &r.SYS_Calib34US, &r.CHA_VChargeUS, &r.CHA_VDebutChargeUS,
                       &r.CHA_CompteurChargeUS, &r.CHA_CdeChargeurUC, &r.CHA_ChargeMonitorUC}) {
        *field = -1;
    }
    r.DEF_DefautUC.fill(-1);
    r.COM_EtatLEDChargeUC = -1;
    r.DEF_DefautAlarmeLedUC = -1;
}

}  // namespace qm03
