// The path of a move: where each step puts the object. Positions run in 64
// bits and the line's minor coordinate comes from Bresenham's terms per
// step, so a move across the whole int range needs no table of its length.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layers/move_object.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The turning points of BOUNCE in multiples of the initial speed, the last
// being the end itself.
constexpr int kBounceTurns[] = {16, -8, 4, -2, 1, 0};
constexpr int kBounceStages = sizeof kBounceTurns / sizeof kBounceTurns[0];

bool is_curve(const MoveState* m)
{
  return (m->direction == 2 || m->direction == 6) && m->fx >= MOVEFX_SINE && m->fx <= MOVEFX_UPPERCURVE;
}

int sign_of(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int64_t floor_div(__int128 a, __int128 b)
{
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return static_cast<int64_t>(q);
}

int64_t& major(MoveState* m) { return m->major_y ? m->y : m->x; }
int64_t& minor(MoveState* m) { return m->major_y ? m->x : m->y; }
int64_t major_start(const MoveState* m) { return m->major_y ? m->y1 : m->x1; }
int64_t major_end(const MoveState* m) { return m->major_y ? m->y2 : m->x2; }
int64_t minor_start(const MoveState* m) { return m->major_y ? m->x1 : m->y1; }

// The line's minor coordinate where the long axis stands at position:
// Bresenham's rounding of k * minor / major, along the line beyond both
// ends too (the overshoot of BOUNCE and DAMPED).
int64_t line_minor(const MoveState* m, int64_t position)
{
  const int64_t k = (position - major_start(m)) * sign_of(major_end(m) - major_start(m));
  const __int128 d = m->major_delta;
  const int64_t offset = floor_div(__int128{2} * k * m->minor_delta + d, 2 * d);
  return minor_start(m) + m->minor_sign * offset;
}

// Moves the long axis toward target by the speed's magnitude: 1 on
// reaching or passing it (the position is then target).
int toward(MoveState* m, int64_t target, int magnitude)
{
  int64_t& p = major(m);
  const int s = sign_of(target - p);
  if (s == 0) return 1;
  p += int64_t{s} * magnitude;
  if (sign_of(target - p) != s) {
    p = target;
    return 1;
  }
  return 0;
}

int advance_straight(MoveState* m)
{
  const int64_t end = major_end(m);
  const int64_t v = m->initial_speed;
  const int magnitude = std::abs(m->speed);
  int finished = 0;
  switch (m->fx) {
    case MOVEFX_BOUNCE: {
      const int64_t target = end + kBounceTurns[m->stage] * v;
      if (toward(m, target, magnitude) && ++m->stage == kBounceStages) finished = 1;
      break;
    }
    case MOVEFX_DAMPED:
      if (m->stage == 0) {
        int64_t& p = major(m);
        p += m->speed;
        if (sign_of(end - p) != sign_of(v)) {
          m->stage = 1;
          m->speed -= m->speed / 4;
        }
      } else if (m->stage == 1) {
        if (toward(m, end + 8 * v, magnitude)) {
          m->stage = 2;
          m->speed = static_cast<int32_t>(-sign_of(v) * std::max<int64_t>(1, std::abs(v) / 2));
        }
      } else {
        finished = toward(m, end, magnitude);
      }
      break;
    case MOVEFX_SMOOTHOUT: {
      int next = magnitude;
      if (std::abs(end - major(m)) <= m->slow_zone) next = std::max(1, magnitude - m->slow_step);
      m->speed = sign_of(v) * next;
      finished = toward(m, end, next);
      break;
    }
    default: finished = toward(m, end, magnitude); break;
  }
  minor(m) = line_minor(m, major(m));
  if (finished) {
    m->x = m->x2;
    m->y = m->y2;
  }
  return finished;
}

int advance_curve(MoveState* m)
{
  const int finished = toward(m, m->x2, std::abs(m->speed));
  if (m->fx == MOVEFX_SINE || m->fx == MOVEFX_BIGSINE) {
    m->y = static_cast<int64_t>(m->curve[m->curve_index]);
    m->curve_index = (m->curve_index + m->curve_step) % MOVE_CURVE_SIZE;
  } else {
    m->travelled += std::abs(m->speed);
    const int64_t dip = static_cast<int64_t>(std::sin((m->travelled + 1) * kPi / m->distance) * 150);
    m->y = m->fx == MOVEFX_LOWERCURVE ? m->y2 + dip : m->y2 - dip;
  }
  if (finished) m->y = m->y2;
  return finished;
}

}  // namespace

ErrorCode move_resolve_speed(int speed, int* out)
{
  if (speed == -3) speed = 5;
  else if (speed == -1) speed = 10;
  else if (speed == -2) speed = 15;
  if (speed <= 0) return ERR_WRONGUSAGE;
  *out = speed;
  return ERR_NONE;
}

int32_t move_resolve_anim_speed(int speed)
{
  if (speed == MOVE_OWN_DELAYS) return MOVE_OWN_DELAYS;
  if (speed == -3) speed = 8;
  else if (speed == -1) speed = 3;
  else if (speed == -2 || speed < 0) speed = 0;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{speed} * 20, INT32_MAX));
}

void move_path_setup(MoveState* m, int picture_height)
{
  const int64_t dx = int64_t{m->x2} - m->x1, dy = int64_t{m->y2} - m->y1;
  if (dx > 0) m->direction = dy == 0 ? 2 : dy > 0 ? 3 : 1;
  else if (dx < 0) m->direction = dy == 0 ? 6 : dy > 0 ? 5 : 7;
  else m->direction = dy > 0 ? 4 : 0;
  m->x = m->prev_x = m->x1;
  m->y = m->prev_y = m->y1;
  const int s = m->speed;
  // In 64 bits: a speed near the int range would overflow the zone.
  m->slow_zone = static_cast<int32_t>(std::min<int64_t>(int64_t{6} * s, INT32_MAX));
  m->slow_step = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{s} + 5) / 10));
  m->stage = 0;
  if (is_curve(m)) {
    m->speed = m->initial_speed = static_cast<int32_t>(sign_of(dx) * s);
    m->distance = std::abs(dx);
    m->travelled = 0;
    const double amplitude = m->fx == MOVEFX_SINE ? 50.0 : picture_height / 2.0;
    for (int i = 0; i < MOVE_CURVE_SIZE; i++) m->curve[i] = std::sin((i + 1) * 0.08) * amplitude + m->y1;
    m->curve_step = std::max(1, s / 4);
    const int64_t steps = m->distance / s + (m->distance % s ? 1 : 0);
    m->curve_index = static_cast<int32_t>((MOVE_CURVE_SIZE - (steps * m->curve_step) % MOVE_CURVE_SIZE) %
                                          MOVE_CURVE_SIZE);
    return;
  }
  m->major_y = std::abs(dy) > std::abs(dx);
  m->major_delta = m->major_y ? std::abs(dy) : std::abs(dx);
  m->minor_delta = m->major_y ? std::abs(dx) : std::abs(dy);
  m->minor_sign = sign_of(m->major_y ? dx : dy);
  m->speed = m->initial_speed = static_cast<int32_t>(sign_of(m->major_y ? dy : dx) * s);
}

int move_path_advance(MoveState* m)
{
  m->prev_x = m->x;
  m->prev_y = m->y;
  return is_curve(m) ? advance_curve(m) : advance_straight(m);
}
