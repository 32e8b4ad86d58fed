#pragma once

#include "providers/provider_container.h"

#include <QObject>

namespace tamiro {

// A cell held by a notifier object: the notifier (a QObject with `state()` and a
// `stateChanged()` signal) owns the state and its operations; the cell's value is the
// notifier's state and follows every stateChanged. Operations are reached with notifier().
template <class N, class S = std::decay_t<decltype(std::declval<const N &>().state())>>
class NotifierProvider : public ValueProvider<S> {
public:
    using Create = std::function<std::shared_ptr<N>(Ref)>;

    NotifierProvider(QString name, CellLifetime lifetime, Create create)
        : ValueProvider<S>(std::move(name), lifetime)
        , m_create(std::move(create))
    {
    }
    NotifierProvider(QString name, Create create)
        : NotifierProvider(std::move(name), CellLifetime::Kept, std::move(create))
    {
    }

    // The notifier behind the cell in `container` (creating the cell if needed). Throws
    // std::logic_error when a test replaced the cell without a notifier.
    std::shared_ptr<N> notifier(ProviderContainer &container) const
    {
        auto *element = dynamic_cast<Element *>(&container.element(*this));
        if (!element)
            throw std::logic_error(("no notifier behind " + this->name()).toStdString());
        return element->notifier();
    }

    Override overrideWith(Create create) const
    {
        return {this, std::make_shared<NotifierProvider>(this->name(), this->lifetime(),
                                                         std::move(create))};
    }

    std::shared_ptr<ElementBase> createElement(ProviderContainer &container,
                                               const ProviderBase &origin) const override
    {
        return std::make_shared<Element>(container, origin, *this);
    }

private:
    class Element : public ValueElement<S> {
    public:
        Element(ProviderContainer &container, const ProviderBase &origin,
                const NotifierProvider &definition)
            : ValueElement<S>(container, origin)
            , m_definition(definition)
        {
        }

        std::shared_ptr<N> notifier() const { return m_notifier; }

    protected:
        void performBuild() override
        {
            release();
            Ref ref(this->weak_from_this(), this->generation(), &this->container());
            try {
                m_notifier = m_definition.m_create(ref);
            } catch (...) {
                this->setBuildError(std::current_exception());
                return;
            }
            std::weak_ptr<ElementBase> weak = this->weak_from_this();
            N *raw = m_notifier.get();
            m_connection = QObject::connect(raw, &N::stateChanged, raw, [weak, raw] {
                if (auto element = weak.lock(); element && !element->isDisposed())
                    static_cast<Element *>(element.get())->setValue(raw->state());
            });
            this->setValue(raw->state());
        }
        void performDispose() override { release(); }

    private:
        void release()
        {
            QObject::disconnect(m_connection);
            m_notifier.reset();
        }

        const NotifierProvider &m_definition;
        std::shared_ptr<N> m_notifier;
        QMetaObject::Connection m_connection;
    };

    Create m_create;
};

} // namespace tamiro
