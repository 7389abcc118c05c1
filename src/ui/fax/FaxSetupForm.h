#pragma once
// The fax set-up ("Fax Setup"): the sender shown on cover pages and at the top of each page,
// dialling and speaker options, retries, the fax device and the printing of received faxes.
#include "base/Edition.h"
#include "core/ProgramContext.h"
#include "line/PortRecord.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace calvora {

struct FaxSettings;
class WorkstationClient;
class WorkstationServer;
template <class Face> class ModuleLoader;
struct QtPrintFace;
using QtPrintLoader = ModuleLoader<QtPrintFace>;

// Where the set-up leads beyond its own settings.
struct FaxSetupLinks {
    QString helpFile;
    // A workstation's connection to its fax server, which keeps the sender and forwarding address.
    WorkstationClient* server = nullptr;
    // The network fax server's mailbox list, as a dialog of the window it is given.
    std::function<void(QWidget* owner)> setupUsers;
    // The network fax server's workstation server, whose network set-up it opens.
    const WorkstationServer* workstationServer = nullptr;
    // The print service whose printers are offered; the program's own when none is given.
    QtPrintLoader* printing = nullptr;
};

class FaxSetupForm : public QDialog {
    Q_OBJECT
public:
    // `identity` is the sender the program uses, updated by Ok; `ports` the device catalogue.
    FaxSetupForm(const Edition& edition, FaxIdentity& identity, const PortList& ports,
                 QWidget* parent = nullptr, FaxSetupLinks links = {});

private:
    QLayout* buildSender();
    QLayout* buildSending();
    QGroupBox* buildAutoPrint();
    QGroupBox* buildDevice(const PortList& ports);
    QGroupBox* buildAnswering();
    QLayout* buildServerLinks();
    QLayout* buildButtons();
    void loadSettings(const PortList& ports);
    void loadPrinter(const FaxSettings& fax);
    // Selects the device of that name, else the first listed.
    void selectDevice(const QString& name);
    void Okbutton_Click();
    void UseForFax_Click();
    void AdvancedButton_Click();
    void workstationOk();
    // Stores the typed sender on the fax server. True once the server kept it, or when there is no
    // connection and the user chose to close without it.
    bool storeSender(const QString& name, const QString& company, const QString& fax, const QString& phone,
                     const QString& email);

    const Edition& m_edition;
    FaxIdentity& m_identity;
    FaxSetupLinks m_links;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_localId = nullptr;
    QLineEdit* m_faxNumber = nullptr;
    QLineEdit* m_telephone = nullptr;
    QLineEdit* m_outsideLine = nullptr;
    QLineEdit* m_callingCard = nullptr;
    QSpinBox* m_retries = nullptr;
    QList<QRadioButton*> m_speakerMode;
    QList<QRadioButton*> m_speakerVolume;
    QCheckBox* m_enableAutoPrint = nullptr;
    QComboBox* m_printerList = nullptr;
    QComboBox* m_useForFax = nullptr;
    // The answer-phone's line as the window opened: with none stored, the first device, which the
    // line already uses.
    QString m_answerPhoneDevice;
    QWidget* m_advanced = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QSpinBox* m_rings = nullptr;
    QLineEdit* m_serverAddress = nullptr;
    QLineEdit* m_talkPort = nullptr;
    QLineEdit* m_emailForwardAddress = nullptr;
    // The workstation's word on why its sender cannot be changed without a connection.
    QLabel* m_senderNote = nullptr;
};

} // namespace calvora
