#include "widgets/host/HostInstance.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace WidgetHost {

namespace {

// Long enough for a busy host, short enough that a hung one does not keep the user waiting.
constexpr int answerTimeoutMilliseconds = 5000;

} // namespace

HostInstance::HostInstance(QDBusConnection connection, std::filesystem::path lockFile, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), lockFile_(std::move(lockFile))
{
}

HostInstance::~HostInstance()
{
    releaseName();
}

void HostInstance::releaseName()
{
    if (owner_) {
        connection_.unregisterObject(QString::fromLatin1(objectPath));
        connection_.unregisterService(QString::fromLatin1(serviceName));
        owner_ = false;
    }
}

HostInstance::Claim HostInstance::claim()
{
    const Claim onTheBus = claimName();
    if (onTheBus != Claim::first) {
        return onTheBus;
    }
    if (!lockFile_.empty()) {
        lock_.emplace(lockFile_);
        switch (lock_->state()) {
        case platform::InstanceLock::State::held: return Claim::first;
        case platform::InstanceLock::State::taken:
            // A host without the bus (or on another one) runs already; the name goes again, so that later
            // hosts find that one's lock too.
            releaseName();
            return Claim::running;
        case platform::InstanceLock::State::unavailable: break;
        }
    }
    return owner_ ? Claim::first : Claim::alone;
}

HostInstance::Claim HostInstance::claimName()
{
    if (!connection_.isConnected()) {
        return Claim::first;
    }
    const QString service = QString::fromLatin1(serviceName);
    // The object first, so that a later host that sees the name can always reach it.
    if (!connection_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
        return Claim::first;
    }
    const auto reply = connection_.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                                                QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owner_ = true;
        return Claim::first;
    }
    connection_.unregisterObject(QString::fromLatin1(objectPath));
    if (!reply.isValid()) {
        return Claim::first;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(objectPath),
                                                             QString::fromLatin1(serviceName),
                                                             QStringLiteral("ShowGallery"));
    const QDBusMessage answer = connection_.call(call, QDBus::BlockWithGui, answerTimeoutMilliseconds);
    return answer.type() == QDBusMessage::ReplyMessage ? Claim::handedOn : Claim::noAnswer;
}

void HostInstance::ShowGallery()
{
    emit galleryRequested();
}

} // namespace WidgetHost
