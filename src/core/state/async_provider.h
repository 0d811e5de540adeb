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
#include <optional>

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

private:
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
        QThreadPool::globalInstance()->start([self, loader, generation]() {
            std::optional<T> result;
            QString failure;
            try {
                result = loader();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("unknown error");
            }
            // The worker never looks at the provider: it may be in the middle of its
            // destruction on the UI thread. The result goes to the application object, and
            // whether the provider is still there is asked on the UI thread, where it dies.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, result = std::move(result), failure]() mutable {
                    auto* provider = static_cast<AsyncProvider<T>*>(self.data());
                    if (!provider || generation != provider->m_generation)
                        return; // gone, or a newer load replaced this one
                    provider->finish(std::move(result), failure);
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
    std::optional<T> m_value;
    int m_generation = 0;
    bool m_started = false;
};

} // namespace talevar
