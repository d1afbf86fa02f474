#include "platform/sound.h"

#include <QCoreApplication>

#include <canberra.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The one sound of ours that plays at a time.
constexpr uint32_t kAlertSoundId = 1;

// The thread that talks to the sound server, and the call it is asked to make. Made at the first
// call and never destroyed: when the program ends the thread may be waiting for a server that
// does not answer (opening a connection to a stopped PulseAudio waits 30 seconds), and the end
// must not wait for it. Only the thread touches the libcanberra context.
class AlertSoundPlayer
{
public:
    explicit AlertSoundPlayer(std::string applicationName)
        : m_applicationName(std::move(applicationName))
    {
        std::thread([this] { Run(); }).detach();
    }

    void Request()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_requested = true;
        }
        m_wake.notify_one();
    }

private:
    void Run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_requested; });
                m_requested = false;
            }
            Play();
        }
    }

    void Play()
    {
        // A second try with a new connection: the server may have gone away since the last
        // sound (restarted with the session's sound settings), which the old one tells only now.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_context && !Open())
                return;
            int playing = 0;
            if (ca_context_playing(m_context, kAlertSoundId, &playing) == CA_SUCCESS && playing)
                return;
            const int result = ca_context_play(
                m_context, kAlertSoundId, CA_PROP_EVENT_ID, "message-new-instant",
                CA_PROP_EVENT_DESCRIPTION, "提醒",
                // Kept in the server's sample cache: later plays send no sound data.
                CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
            if (result == CA_SUCCESS || result == CA_ERROR_NOTFOUND)
                return;
            Close();
        }
    }

    bool Open()
    {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, m_applicationName.c_str(),
                                CA_PROP_APPLICATION_ID, QUANDEL_APP_ID,
                                CA_PROP_APPLICATION_ICON_NAME, QUANDEL_APP_ID, nullptr);
        if (ca_context_open(m_context) != CA_SUCCESS) {
            Close();
            return false;
        }
        return true;
    }

    void Close()
    {
        ca_context_destroy(m_context);
        m_context = nullptr;
    }

    const std::string m_applicationName;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    ca_context *m_context = nullptr;
};

} // namespace

void PlayAlertSound()
{
    static AlertSoundPlayer *const player =
        new AlertSoundPlayer(QCoreApplication::applicationName().toStdString());
    player->Request();
}
