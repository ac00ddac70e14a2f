/*
 * A progress control that keeps its range, position and step, logs every message it gets, and
 * answers a setter with the value it replaced.
 */
#include "mfc/CProgressCtrl.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

LRESULT CProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_messages.push_back({message, wParam, lParam});
    const int previous = m_pos;
    switch (message) {
        case PBM_SETRANGE32: {
            // The old range is answered packed, lower in the low word and upper in the high word:
            // a range of 0..100 answers 0x00640000.
            const LRESULT old = (m_lower & 0xFFFF) | ((m_upper & 0xFFFF) << 16);
            m_lower = static_cast<int>(wParam);
            m_upper = static_cast<int>(lParam);
            return old;
        }
        case PBM_SETRANGE: {
            const LRESULT old = (m_lower & 0xFFFF) | ((m_upper & 0xFFFF) << 16);
            m_lower = static_cast<int>(lParam & 0xFFFF);
            m_upper = static_cast<int>((lParam >> 16) & 0xFFFF);
            return old;
        }
        case PBM_SETPOS:
            m_pos = static_cast<int>(wParam);
            return previous;
        case PBM_DELTAPOS:
            m_pos += static_cast<int>(wParam);
            return previous;
        case PBM_SETSTEP: {
            const int old = m_step;
            m_step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT:
            m_pos += m_step;
            // Past the upper bound the position wraps to lower plus the overshoot: with range
            // 0..100, position 95 and step 10, the position becomes 5.
            if (m_pos > m_upper)
                m_pos = m_lower + (m_pos - m_upper);
            return previous;
        default:
            return 0;
    }
}
