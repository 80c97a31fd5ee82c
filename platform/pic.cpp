/*
 * Carries an interrupt request from a line's rising edge through masking and delivery until its
 * EOI. While in service, an interrupt holds back its own line and those of lower priority. The
 * callback runs after a new edge, an acknowledge or a port write.
 */
#include "platform/pic.h"

bool Pic::raise(int irq) {
  if (!serves(irq)) return false;
  const uint8_t bit = uint8_t(1u << irq);
  if (!(lines_ & bit)) {
    lines_ |= bit;
    irr_ |= bit;
    changed_();
  }
  return true;
}

void Pic::lower(int irq) {
  // The latched request stays, which is why a pulse still interrupts after its line has dropped.
  if (serves(irq)) lines_ &= uint8_t(~(1u << irq));
}

int Pic::deliverable() const {
  const uint8_t candidates = irr_ & ~imr_;
  for (int irq = 0; irq < 8; ++irq) {
    const uint8_t bit = uint8_t(1u << irq);
    if (isr_ & bit) return -1;  // a request of lower priority waits for this one's EOI
    if (candidates & bit) return irq;
  }
  return -1;
}

void Pic::acknowledge(int irq) {
  if (!serves(irq)) return;
  const uint8_t bit = uint8_t(1u << irq);
  irr_ &= ~bit;
  isr_ |= bit;
  changed_();
}

uint8_t Pic::read_port(uint16_t port) { return port == MASK_PORT ? imr_ : irr_; }

void Pic::write_port(uint16_t port, uint8_t value) {
  if (port == MASK_PORT) {
    imr_ = value;
  } else if (value == 0x20) {
    // Non-specific EOI ends the highest-priority interrupt in service.
    for (int irq = 0; irq < 8; ++irq) {
      if (isr_ & (1u << irq)) {
        isr_ &= uint8_t(~(1u << irq));
        break;
      }
    }
  } else if ((value & 0xF8) == 0x60) {
    isr_ &= uint8_t(~(1u << (value & 7)));  // specific EOI
  }
  changed_();
}
