-- The account line: browser sign-in, sign-out and the invite code. The session token, the
-- ticket and the invite code go straight to the library and are kept nowhere else: never
-- saved, logged, drawn or put into a message.
local account = {}

account.name = nil        -- the signed-in player's name
account.problem = ""
account.editing = false   -- the invite code field has the keys
account.codeLength = 0    -- only the length is kept for drawing dots

local code = ""           -- the invite code being typed, until it is handed over
local handed = true       -- the current sign-in's result went to the library

function account.start()
  account.problem = ""
  account.copied = false
  handed = false
  signin.start()
end

function account.cancel()
  signin.cancel()
end

function account.signOut()
  lib.set_session("")
  lib.set_player("", "", "")
  account.name = nil
end

function account.frame()
  if handed then return end
  local state, a, b = signin.state()
  if state == "done" then
    handed = true
    if type(a) == "string" and type(b) == "string" then
      lib.set_session(a)
      lib.set_player("discord", b, "")
      account.name = b
    end
  elseif state == "failed" then
    handed = true
    account.problem = type(a) == "string" and a or "the sign-in did not work"
  elseif state == "cancelled" then
    handed = true
  end
end

function account.waiting()
  return not handed and signin.state() == "waiting"
end

-- The address to open by hand, for when no browser opened (whether one did is not known).
function account.address()
  return signin.address()
end

-- Puts the address on the clipboard; the button then says so until the next sign-in.
function account.copy(address)
  account.copied = host.set_clipboard(address)
end

function account.type(text)
  if not account.editing then return end
  -- Codes are letters, digits and dashes; anything else typed is dropped.
  text = text:gsub("[^%w%-_]", "")
  if #code + #text <= 64 then code = code .. text end
  account.codeLength = #code
end

function account.key(name)
  if not account.editing then return false end
  if name == "back" then
    code = code:sub(1, -2)
  elseif name == "paste" then
    local pasted = host.clipboard():gsub("[^%w%-_]", "")
    if #code + #pasted <= 64 then code = code .. pasted end
  elseif name == "enter" then
    account.useCode()
  elseif name == "escape" then
    account.editing = false
  else
    return false
  end
  account.codeLength = #code
  return true
end

function account.useCode()
  lib.set_code(code)
  account.editing = false
  account.codeSet = code ~= ""
end

return account
