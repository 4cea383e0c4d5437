-- Spacing of the HUD and of the labels over the camp.
return {
  hud = { edge = 12, row_gap = 10, stack_gap = 8, chip_gap = 6, toast_gap = 8, banner_gap = 12,
          banner_y = 0.38, banner_max = 0.62 },
  labels = { margin = 8, fade = 40, overlap = 24, gauge_push = 36, nudge = 12, name_near = 420,
             name_fade = 160, edge_hearth_out = 30, edge_each = 3 },
}
