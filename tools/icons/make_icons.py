#!/usr/bin/env python3
"""Draws the application's vector icons and illustrations and lists them in assets/assets.qrc.

Recolourable parts use the reserved colours: #FF0001 ink, #FF0002 accent, #FF0003 fill.
The classic dark drawings use fixed greys. Run from the repository root after changing a list."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
IMAGES = ROOT / 'assets' / 'images'

NAV = ("n添加会员 n会员管理 n商品管理 n营业设置 n优惠卡券 n移动收款 n提成设置 n短信营销 n店铺支出 n账户管理 n配置通知 "
       "n微信会员 n定向优惠券 n优惠商品 n优惠活动 n注册好礼 n充值好礼 fw预约管理 fw本月新增 fw本月生日 fw过期提醒 fw预约项目 "
       "fw客户预约 fw售后回访 fw客诉管理 n销售分析 n余额查询 n综合分析 n注册统计 n充值统计 n积分变动 n兑换礼品 n余额调整 "
       "n计次消耗 n经营概况 n收支结余 n收银结账 n单据作废 n业绩统计 yy系统重置 yy积分设置 yy支付方式 yy消费折扣 yy门店档案 "
       "yy员工档案 yy用户管理 yy充次设置 yy参数设置 yy打印设置 n在线商城 n修改密码 n意见反馈 n支持我们 n帮助说明 n关于我们 "
       "n账号注销 n退出登录 n设置 KC当前库存 KC采购入库 KC采购退货 KC库存调拨 KC库存盘点 KC供应商管理 KC供应商对账 "
       "KC采购统计 KC调拨统计 KC盘点统计 KC零库存商品 KC库存预警").split()
OTHER = ("CZ储值卡 CZ充值好礼 CZ充值次数 CZ充值项目 CZ合计金额 CZ备注说明 CZ开始日期 CZ截止日期 CZ有效期限 CZ支付金额 "
         "CZ赠送金额 CZ时段卡 CZ积分系数 CZ获得积分 CZ计次卡 CZ销售人员 da优惠 da优惠内容 da开始日期 da截止日期 da活动主题 "
         "da联系地址 da联系电话 dg优惠价 dg商品原价 dg优惠商品 dg优惠说明 dg开始日期 dg截止日期 dg联系地址 dg联系电话 jz优惠券 "
         "jz商品消费 jz折扣类型 jz散客结账 jz时段卡消费 jz积分兑换礼品 jz积分系数 jz获得积分 jz计次卡消费 jz销售人员 jz单据照片 "
         "g上传 hy会员挂失 hy余额调整 hy最近消费 hy消费次数 hy积分兑换 hy积分调整 g分类 g会员 g余额 g开卡 g生日 g短信通知 g积分 "
         "g购物车 g问号 g打印小票 g新增 g加 g加1 g减 g扫一扫 g扫码 g手工 g默认排序 g升序 g降序 g主界面 sp店铺 photo_delete "
         "g感叹号 g欠款中 bs电话").split()
PAY = "zf余额 zf余额支付 zf其它 zf刷卡 zf扫码 zf扫码支付 zf时段卡 zf欠款 zf现金 zf积分 zf计次卡".split()
SCAN = "scan_1 scan_2 scan_3 scan_4 qrcode_scan_light_green".split()
AVATARS = "g头像 g无图片 n店铺头像".split()
GOODS = "g商品 g服务".split()
EMPTY = "empty_network empty_no_permission empty_records empty_search empty_select_left".split()

# Glyphs on a 48×48 grid, chosen by what the name is about.
GLYPHS = {
    'person': '<circle cx="24" cy="18" r="7"/><path d="M11 38c1.5-7 7-11 13-11s11.5 4 13 11z"/>',
    'box': '<path d="M10 17l14-7 14 7v15l-14 7-14-7z"/><path d="M10 17l14 7 14-7M24 24v15" fill="none" stroke="#FF0003" stroke-width="2"/>',
    'gear': '<path d="M24 12l3 3h4v4l3 3-3 3v4h-4l-3 3-3-3h-4v-4l-3-3 3-3v-4h4z"/><circle cx="24" cy="24" r="4" fill="#FF0003"/>',
    'card': '<rect x="9" y="14" width="30" height="21" rx="4"/><rect x="9" y="19" width="30" height="4" fill="#FF0003"/>',
    'tag': '<path d="M11 11h14l13 13-14 14-13-13z"/><circle cx="18" cy="18" r="3" fill="#FF0003"/>',
    'receipt': '<path d="M13 9h22v30l-4-3-3 3-4-3-4 3-3-3-4 3z"/><path d="M18 17h12M18 23h12M18 29h8" stroke="#FF0003" stroke-width="2"/>',
    'chart': '<rect x="11" y="24" width="6" height="14" rx="1"/><rect x="21" y="16" width="6" height="22" rx="1"/><rect x="31" y="10" width="6" height="28" rx="1"/>',
    'calendar': '<rect x="10" y="12" width="28" height="26" rx="4"/><rect x="10" y="12" width="28" height="7" fill="#FF0003" opacity="0.55"/><path d="M17 9v6M31 9v6" stroke="#FF0001" stroke-width="3" stroke-linecap="round"/>',
    'coin': '<circle cx="24" cy="24" r="14"/><path d="M19 19l5 6 5-6M24 25v8M19 27h10" stroke="#FF0003" stroke-width="2.5" fill="none" stroke-linecap="round"/>',
    'plus': '<path d="M24 12v24M12 24h24" stroke="#FF0001" stroke-width="4" stroke-linecap="round"/>',
    'minus': '<path d="M12 24h24" stroke="#FF0001" stroke-width="4" stroke-linecap="round"/>',
    'scan': '<path d="M10 18v-8h8M30 10h8v8M38 30v8h-8M18 38h-8v-8" fill="none" stroke="#FF0001" stroke-width="3.5" stroke-linecap="round"/><path d="M14 24h20" stroke="#FF0002" stroke-width="3" stroke-linecap="round"/>',
    'message': '<path d="M9 12h30v20H21l-8 6v-6H9z"/><circle cx="18" cy="22" r="2" fill="#FF0003"/><circle cx="24" cy="22" r="2" fill="#FF0003"/><circle cx="30" cy="22" r="2" fill="#FF0003"/>',
    'cart': '<path d="M8 12h5l4 18h18l4-13H16" fill="none" stroke="#FF0001" stroke-width="3" stroke-linejoin="round"/><circle cx="19" cy="36" r="3"/><circle cx="32" cy="36" r="3"/>',
    'alert': '<circle cx="24" cy="24" r="15"/><path d="M24 15v11" stroke="#FF0003" stroke-width="4" stroke-linecap="round"/><circle cx="24" cy="32" r="2.5" fill="#FF0003"/>',
    'question': '<circle cx="24" cy="24" r="15"/><path d="M19 20a5 5 0 1 1 7 4.6c-1.4.7-2 1.6-2 3.4" fill="none" stroke="#FF0003" stroke-width="3.5" stroke-linecap="round"/><circle cx="24" cy="33" r="2.2" fill="#FF0003"/>',
    'sort': '<path d="M16 12v24M10 30l6 6 6-6M32 36V12M26 18l6-6 6 6" fill="none" stroke="#FF0001" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>',
    'home': '<path d="M9 23l15-13 15 13v15H29v-9h-10v9H9z"/>',
    'lock': '<rect x="12" y="21" width="24" height="17" rx="3"/><path d="M17 21v-5a7 7 0 0 1 14 0v5" fill="none" stroke="#FF0001" stroke-width="3.5"/>',
    'door': '<path d="M14 9h16v30H14z"/><path d="M30 24h10M36 19l5 5-5 5" fill="none" stroke="#FF0002" stroke-width="3" stroke-linecap="round"/>',
    'printer': '<rect x="9" y="18" width="30" height="14" rx="3"/><rect x="15" y="10" width="18" height="8" fill="#FF0003" stroke="#FF0001" stroke-width="2"/><rect x="15" y="28" width="18" height="10" fill="#FF0003" stroke="#FF0001" stroke-width="2"/>',
    'upload': '<path d="M24 32V12M16 19l8-8 8 8" fill="none" stroke="#FF0001" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/><path d="M11 30v7h26v-7" fill="none" stroke="#FF0002" stroke-width="3" stroke-linecap="round"/>',
    'grid': '<rect x="10" y="10" width="12" height="12" rx="3"/><rect x="26" y="10" width="12" height="12" rx="3"/><rect x="10" y="26" width="12" height="12" rx="3"/><rect x="26" y="26" width="12" height="12" rx="3" fill="#FF0002"/>',
    'gift': '<rect x="10" y="19" width="28" height="19" rx="2"/><rect x="8" y="14" width="32" height="6" rx="2"/><path d="M24 14v24" stroke="#FF0003" stroke-width="3"/>',
    'phone': '<rect x="16" y="8" width="16" height="32" rx="3"/><circle cx="24" cy="35" r="1.8" fill="#FF0003"/>',
    'pin': '<path d="M24 40s-11-11-11-19a11 11 0 0 1 22 0c0 8-11 19-11 19z"/><circle cx="24" cy="21" r="4" fill="#FF0003"/>',
    'photo': '<rect x="9" y="12" width="30" height="24" rx="3"/><path d="M12 33l8-9 6 6 4-4 6 7z" fill="#FF0003"/><circle cx="31" cy="19" r="3" fill="#FF0003"/>',
    'trash': '<path d="M14 15h20l-2 23H16z"/><path d="M11 15h26M20 11h8" stroke="#FF0001" stroke-width="3" stroke-linecap="round"/>',
    'store': '<path d="M9 18l3-8h24l3 8z"/><rect x="11" y="20" width="26" height="18" rx="1"/><rect x="20" y="27" width="8" height="11" fill="#FF0003"/>',
    'hand': '<path d="M16 38V18a3 3 0 0 1 6 0v-4a3 3 0 0 1 6 0v4a3 3 0 0 1 6 0v12c0 5-4 8-9 8z"/>',
    'info': '<circle cx="24" cy="24" r="15"/><path d="M24 22v11" stroke="#FF0003" stroke-width="4" stroke-linecap="round"/><circle cx="24" cy="16" r="2.5" fill="#FF0003"/>',
}

def glyph_for(name):
    rules = [
        (('会员', '员工', '用户', '人员', '头像', '客户', '好友'), 'person'),
        (('库存', '商品', '入库', '退货', '调拨', '盘点', '供应商'), 'box'),
        (('设置', '参数', '重置'), 'gear'),
        (('卡', '储值'), 'card'),
        (('优惠', '折扣', '券', '原价', '优惠价'), 'tag'),
        (('结账', '单据', '小票', '作废', '备注', '说明'), 'receipt'),
        (('统计', '分析', '概况', '业绩', '结余', '变动'), 'chart'),
        (('日期', '预约', '生日', '期限', '过期', '本月'), 'calendar'),
        (('余额', '金额', '积分', '充值', '收款', '支出', '欠款', '系数', '支付'), 'coin'),
        (('加1', '新增', '添加', '加'), 'plus'),
        (('减',), 'minus'),
        (('扫',), 'scan'),
        (('短信', '通知', '反馈', '客诉', '回访'), 'message'),
        (('购物车', '商城', '消费'), 'cart'),
        (('感叹号', '挂失', '预警', '注销'), 'alert'),
        (('问号', '帮助'), 'question'),
        (('排序', '升序', '降序'), 'sort'),
        (('主界面',), 'home'),
        (('密码',), 'lock'),
        (('退出',), 'door'),
        (('打印',), 'printer'),
        (('上传',), 'upload'),
        (('分类', '项目', '类型', '内容', '主题'), 'grid'),
        (('好礼', '礼品', '支持'), 'gift'),
        (('电话',), 'phone'),
        (('地址',), 'pin'),
        (('照片', 'photo', '图片'), 'photo'),
        (('delete',), 'trash'),
        (('店铺', '门店', '档案'), 'store'),
        (('手工',), 'hand'),
        (('关于', '微信', '账户'), 'info'),
    ]
    for keys, glyph in rules:
        if any(k in name for k in keys):
            return glyph
    return 'grid'

def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">' + body + '</svg>\n')

def icon(name):
    g = GLYPHS[glyph_for(name)]
    return svg('<rect x="2" y="2" width="44" height="44" rx="12" fill="#FF0003"/>'
               '<g fill="#FF0001">' + g + '</g><circle cx="38" cy="10" r="3.5" fill="#FF0002"/>')

def plain_icon(name):
    # Payment glyphs and scan icons sit on a frame of their own: no tile.
    return svg('<g fill="#FF0001">' + GLYPHS[glyph_for(name)] + '</g>')

def avatar(name):
    if name == 'g无图片':
        return svg('<rect x="2" y="2" width="44" height="44" rx="10" fill="#FF0003"/>'
                   '<g fill="#FF0001">' + GLYPHS['photo'] + '</g>')
    glyph = GLYPHS['store'] if '店铺' in name else GLYPHS['person']
    return svg('<circle cx="24" cy="24" r="22" fill="#FF0003"/><g fill="#FF0001">' + glyph + '</g>')

def goods(name):
    glyph = GLYPHS['box'] if name == 'g商品' else GLYPHS['hand']
    return svg('<rect x="2" y="2" width="44" height="44" rx="10" fill="#FF0003"/><g fill="#FF0001">' + glyph +
               '</g><circle cx="38" cy="10" r="3.5" fill="#FF0002"/>')

def classic_dark(name, glyph):
    body = GLYPHS[glyph].replace('#FF0003', '#3A3A3A').replace('#FF0001', '#CACACA').replace('#FF0002', '#F0F0F0')
    return svg('<g fill="#CACACA">' + body + '</g>')

def empty_state(name):
    glyph = {'empty_network': 'info', 'empty_no_permission': 'lock', 'empty_records': 'receipt',
             'empty_search': 'question', 'empty_select_left': 'grid'}[name]
    body = GLYPHS[glyph].replace('#FF0003', '#303030').replace('#FF0001', '#A0A0A0').replace('#FF0002', '#CACACA')
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="120" viewBox="0 0 160 120">'
            '<ellipse cx="80" cy="104" rx="52" ry="8" fill="#2A2A2A"/>'
            '<g transform="translate(44,14) scale(1.5)" fill="#808080">' + body + '</g></svg>\n')

def brand_mark():
    # The classic login's mark in fixed brand colours: a warm tile with a stylised till receipt.
    return svg('<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#FF9A5A"/>'
               '<stop offset="1" stop-color="#F06A2A"/></linearGradient></defs>'
               '<rect x="2" y="2" width="44" height="44" rx="11" fill="url(#g)"/>'
               '<path d="M15 11h18v26l-3-2-3 2-3-2-3 2-3-2-3 2z" fill="#FFFFFF"/>'
               '<path d="M19 18h10M19 23h10M19 28h6" stroke="#F06A2A" stroke-width="2.4" stroke-linecap="round"/>')

def login_badge():
    # Greyscale artwork: the login page tints it with the theme's primary colour.
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="144" height="144" viewBox="0 0 144 144">'
            '<rect width="144" height="144" fill="#7A7A7A"/>'
            '<circle cx="118" cy="26" r="46" fill="#9A9A9A"/>'
            '<path d="M40 52h64l-6 14H46z" fill="#F2F2F2"/>'
            '<path d="M46 70h52v34a6 6 0 0 1-6 6H52a6 6 0 0 1-6-6z" fill="#DCDCDC"/>'
            '<rect x="62" y="84" width="20" height="26" rx="3" fill="#8E8E8E"/></svg>\n')

def white_shortcut(name):
    # The classic shop home's two coloured blocks carry these in plain white, whatever the theme.
    glyph = GLYPHS['card'] if '充值' in name else GLYPHS['receipt']
    body = glyph.replace('#FF0003', '#FFFFFF').replace('#FF0001', '#FFFFFF').replace('#FF0002', '#FFFFFF')
    body = body.replace('fill="#FFFFFF"', 'fill="#000000" fill-opacity="0.2"').replace('stroke="#FFFFFF"', 'stroke="#000000" stroke-opacity="0.2"')
    return svg('<g fill="#FFFFFF">' + body + '</g>')

WHITE = "n会员充值-白 n收银结帐-白".split()

def main():
    (IMAGES / 'classic_dark').mkdir(parents=True, exist_ok=True)
    files = []
    def write(rel, text):
        (IMAGES / rel).write_text(text, encoding='utf-8')
        files.append('images/' + rel)
    for n in NAV + OTHER:
        write(n + '.svg', icon(n))
    for n in PAY + SCAN:
        write(n + '.svg', plain_icon(n))
    for n in AVATARS:
        write(n + '.svg', avatar(n))
    for n in WHITE:
        write(n + '.svg', white_shortcut(n))
    write('gLogo3.svg', brand_mark())
    (ROOT / 'assets' / 'brand').mkdir(parents=True, exist_ok=True)
    (ROOT / 'assets' / 'brand' / 'login_badge.svg').write_text(login_badge(), encoding='utf-8')
    files.append('brand/login_badge.svg')
    for n in GOODS:
        write(n + '.svg', goods(n))
    for n in NAV:
        write('classic_dark/' + n + '.svg', classic_dark(n, glyph_for(n)))
    for n in AVATARS:
        write('classic_dark/' + n + '.svg', classic_dark(n, 'store' if '店铺' in n else ('photo' if '无' in n else 'person')))
    for n in EMPTY:
        write('classic_dark/' + n + '.svg', empty_state(n))
    # The UI package's pictures are hand-drawn files kept beside the generated ones.
    package = sorted(str(f.relative_to(ROOT / 'assets')) for f in (ROOT / 'assets' / 'packages').rglob('*.svg'))
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '  <qresource prefix="/">']
    qrc += ['    <file>%s</file>' % f for f in package]
    qrc += ['  </qresource>',
           '  <qresource prefix="/assets">']
    qrc += ['    <file>%s</file>' % f for f in sorted(files)]
    qrc += ['  </qresource>', '</RCC>', '']
    (ROOT / 'assets' / 'assets.qrc').write_text('\n'.join(qrc), encoding='utf-8')
    print(len(files), 'drawings')

if __name__ == '__main__':
    main()
