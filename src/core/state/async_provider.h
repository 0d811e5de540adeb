#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace talevar {

enum class AsyncStatus { Loading, Failed, Loaded };

// Signal half of AsyncProvider (templates cannot carry Q_OBJECT).
class AsyncProviderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    AsyncStatus status() const { return m_status; }
    // The failure's message while status() is Failed.
    const QString& error() const { return m_error; }
    bool isLoading() const { return m_status == AsyncStatus::Loading; }

signals:
    // Emitted on the UI thread whenever the status or the value changes.
    void changed();

protected:
    AsyncStatus m_status = AsyncStatus::Loading;
    QString m_error;
};

// An asynchronous value: loads on the first watch, on a worker thread so the window
// never freezes, keeps the value until invalidated, then loads again. The loader must
// only read (the storage services do); its result is delivered on the application's (UI)
// thread, where the provider must live.
template <typename T>
class AsyncProvider : public AsyncProviderBase {
public:
    using Loader = std::function<T()>;

    explicit AsyncProvider(Loader loader, QObject* parent = nullptr)
        : AsyncProviderBase(parent), m_loader(std::move(loader)) {}

    // Starts the first load; later calls do nothing until the value is invalidated.
    void watch() {
        if (!m_started)
            load(false);
    }
    // Drops the value and loads again.
    void invalidate() { load(false); }
    // Loads again while the value stays on show: status() stays Loaded and changed() fires once
    // the new value is in, and not at all when it equals the old one. Like invalidate() while
    // there is no value yet.
    void refresh() { load(m_status == AsyncStatus::Loaded); }

    // The value while status() is Loaded.
    const std::optional<T>& value() const { return m_value; }

    // Takes the latest load's result now, on the UI thread, when the worker has finished it:
    // a caller about to show the value need not wait for the event loop to deliver it.
    // Returns whether a result was taken; changed() fires as it would on delivery.
    bool takeIfFinished() {
        if (!m_pending)
            return false;
        std::optional<Outcome> outcome = m_pending->take();
        if (!outcome)
            return false;
        m_pending.reset();
        finish(std::move(outcome->result), outcome->failure);
        return true;
    }

private:
    struct Outcome {
        std::optional<T> result;
        QString failure;
    };
    // One load's outcome, from the worker to whichever comes first on the UI thread: the
    // queued delivery or takeIfFinished().
    class Pending {
    public:
        void put(Outcome outcome) {
            const std::lock_guard lock(m_mutex);
            m_outcome = std::move(outcome);
        }
        std::optional<Outcome> take() {
            const std::lock_guard lock(m_mutex);
            return std::exchange(m_outcome, std::nullopt);
        }

    private:
        std::mutex m_mutex;
        std::optional<Outcome> m_outcome;
    };

    void load(bool quietly) {
        m_started = true;
        const int generation = ++m_generation;
        if (!quietly) {
            m_status = AsyncStatus::Loading;
            m_error.clear();
            emit changed();
        }
        QPointer<AsyncProviderBase> self(this);
        Loader loader = m_loader;
        auto pending = std::make_shared<Pending>();
        m_pending = pending;
        QThreadPool::globalInstance()->start([self, loader, generation, pending]() {
            Outcome outcome;
            try {
                outcome.result = loader();
            } catch (const std::exception& e) {
                outcome.failure = QString::fromUtf8(e.what());
            } catch (...) {
                outcome.failure = QStringLiteral("unknown error");
            }
            pending->put(std::move(outcome));
            // The worker never looks at the provider: it may be in the middle of its
            // destruction on the UI thread. The result goes to the application object, and
            // whether the provider is still there is asked on the UI thread, where it dies.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation]() {
                    auto* provider = static_cast<AsyncProvider<T>*>(self.data());
                    if (!provider || generation != provider->m_generation)
                        return; // gone, or a newer load replaced this one
                    provider->takeIfFinished(); // unless it was taken already
                },
                Qt::QueuedConnection);
        });
    }

    void finish(std::optional<T> result, const QString& failure) {
        if constexpr (std::equality_comparable<T>) {
            if (m_status == AsyncStatus::Loaded && result && m_value == result)
                return;
        }
        m_value = std::move(result);
        m_status = m_value ? AsyncStatus::Loaded : AsyncStatus::Failed;
        m_error = m_value ? QString() : failure;
        emit changed();
    }

    Loader m_loader;
    std::shared_ptr<Pending> m_pending; // the latest load's, until its outcome is taken
    std::optional<T> m_value;
    int m_generation = 0;
    bool m_started = false;
};

} // namespace talevar
