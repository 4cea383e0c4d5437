-- What a pressed button does. press(g, v, id) answers true when it handled the id and false,
-- before touching any member of g, when it did not.
local simple = {
  play = function(g, v) g.play_from_title() end,
  titleEndless = function(g, v) if v.save.kept_night > 0 then g.show("kept") else g.new_run() end end,
  hearth = function(g) g.open_hearth() end,
  trophies = function(g) g.open_trophies() end,
  settings = function(g) g.open_settings() end,
  board = function(g) g.open_board() end,
  chBack = function(g) g.close_menu() end,
  chPlay = function(g, v) g.play_chapter(v.chapters.index) end,
  chTabMain = function(g) g.chapter_tab(0) end,
  chTabBonus = function(g) g.chapter_tab(1) end,
  chPrev = function(g) g.chapter_move(-1) end,
  chNext = function(g) g.chapter_move(1) end,
  chHearth = function(g) g.open_hearth() end,
  chTrophies = function(g) g.open_trophies() end,
  chDeep = function(g, v) g.set_deep(not v.save.deep_on) end,
  chKit = function(g) g.show("kitPick") end,
  chBoard = function(g) g.open_board() end,
  back = function(g) g.close_menu() end,
  sheetClose = function(g) g.close_sheet() end,
  sheetPrev = function(g) g.hearth_browse(-1) end,
  sheetNext = function(g) g.hearth_browse(1) end,
  sheetBuy = function(g, v) require("ui.hearth").buy(g, v, v.hearth.sel_kind, v.hearth.sel_i) end,
  sheetAd = function(g, v)
    if v.hearth.sel_kind == 8 then g.take_free_embers() else g.ad_toward(v.hearth.sel_i, v.hearth.sel_kind) end
  end,
  gameCenter = function(g) g.game_center() end,
  boardRetry = function(g) g.board_refresh() end,
  pause = function(g) g.pause() end,
  beacon = function(g) g.act() end,
  hearthLess = function(g) g.send_worker(0) end,
  hearthMore = function(g) g.send_worker(1) end,
  insta = function(g) g.request_ad("insta", function() game.insta_nivo() end) end,
  bathRestart = function(g) g.replay_bonus() end,
  introGo = function(g) g.close_intro() end,
  coachGo = function(g) g.close_coach() end,
  finaleGo = function(g) g.to_title() end,
  resume = function(g) g.resume() end,
  sound = function(g) g.open_settings() end,
  amb = function(g) g.open_settings() end,
  restart = function(g) g.play_new() end,
  quit = function(g) g.to_title() end,
  title = function(g) g.to_title() end,
  scriptError = function(g) g.to_title() end,
  remindYes = function(g) g.answer_remind(true) end,
  remindNo = function(g) g.answer_remind(false) end,
  keepVideo = function(g) g.keep_video() end,
  revertVideo = function(g) g.revert_video() end,
  resetYes = function(g) g.reset_settings() end,
  resetNo = function(g) g.show("settings") end,
  creditsBack = function(g) g.back_from_credits() end,
  rate = function(g) g.rate() end,
  review = function(g) g.ask_review() end,
  relight = function(g) g.relight() end,
  outEnd = function(g) g.show_end() end,
  adCollect = function(g) g.finish_ad(true) end,
  adWatch = function(g) g.finish_ad(true) end,
  adSkip = function(g) g.finish_ad(false) end,
  -- The rescue result card: take the reward and go on, win now after an ad, try again, give up.
  -- A lost survivor rescue is played again or given up; anything else is taken.
  beMain = function(g, v)
    if v.bonus.success or v.bonus.surv < 0 then g.close_bonus(true) else g.retry_rescue() end
  end,
  beAlt = function(g) g.request_ad("insta", function() game.insta_nivo() end) end,
  beRetry = function(g, v) if v.bonus.surv >= 0 then g.retry_rescue() else g.replay_bonus() end end,
  beCamp = function(g, v)
    if v.bonus.success or v.bonus.surv < 0 then g.close_bonus(true) else g.leave_rescue() end
  end,
  beReplay = function(g) g.replay_bonus() end,
  next = function(g, v) if v.save.next_chapter < 9 then g.play_chapter(v.save.next_chapter) else g.to_title() end end,
  again = function(g, v) g.play_chapter(v.run.chapter) end,
  endTitle = function(g) g.to_title() end,
  double = function(g) g.request_ad("double", function() game.double_embers() end) end,
  keptGo = function(g) g.continue_run() end,
  keptNew = function(g) g.new_run() end,
  keptBack = function(g) g.kept_back() end,
  kitBack = function(g) g.show("chapters") end,
  noAdBack = function(g) g.close_menu() end,
  springGo = function(g) g.show_end() end,
}

local prefixed = {
  ["htab:"] = function(g, n) g.hearth_tab(n) end,
  ["btab:"] = function(g, n) g.board_scope(n) end,
  ["boon:"] = function(g, n) g.choose_boon(n) end,
  ["claim:"] = function(g, n, id) g.claim(id) end,
  ["feat:"] = function(g, n, id) g.claim(id) end,
}

return {
  press = function(g, v, id)
    local f = simple[id]
    if f then f(g, v) return true end
    local boat = id:match("^boat:(%a+)$")
    if boat then g.choose_boat(boat) return true end
    local kind, i = id:match("^hcard:(%d+):(%d+)$")
    if kind then g.open_sheet(tonumber(kind), tonumber(i)) return true end
    local slot, tool = id:match("^kit:(%d+):(%-?%d+)$")
    if slot then g.set_kit(tonumber(slot), tonumber(tool)) g.show("chapters") return true end
    for prefix, h in pairs(prefixed) do
      local n = id:match("^" .. prefix .. "(%d+)$")
      if n then h(g, tonumber(n), id) return true end
    end
    return false
  end,
}
